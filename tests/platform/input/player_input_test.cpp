/*
 * Runs player components against an engine and an input system, using small JSON action assets
 * written to a temporary directory. A player names an asset and a default map; the file is looked
 * up in the input system's directory and the player works on its own copy. Values are queued on
 * the input system and take effect when the engine runs its next frame, so the tests queue, step
 * one frame and then read actions or controls. Failures are checked through the harness log, whose
 * exact counts depend on what was logged before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "tests/platform/input/input_test_util.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// The members are built in the order they stand: the input system needs the engine and the
// directory, so both come before it, and it is destroyed before them. The process id in the
// directory name keeps test processes that run side by side out of each other's files.
struct PlayerInputTest : ::testing::Test {
  testing_support::EngineHarness h;
  fs::path dir = fs::temp_directory_path() / ("dh_input_" + std::to_string(::getpid()));
  platform::InputSystem input{&h.engine, dir};

  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // on disk before a test loads them. The second one parses as JSON but its map has no id, which
  // makes it fail the later check of the contents.
  void SetUp() override {
    fs::create_directories(dir);
    std::ofstream(dir / "Actions.json") << R"({"name": "Actions", "maps": [
        {"name": "Tutorial", "id": "m1", "actions": [{"name": "Skip", "id": "a1", "type": "Button",
          "bindings": [{"id": "b1", "path": "<Keyboard>/space"}]}]},
        {"name": "Gameplay", "id": "m2", "actions": [{"name": "Pause", "id": "a2", "type": "Button",
          "bindings": [{"id": "b2", "path": "<Keyboard>/escape"}]}]}]})";
    std::ofstream(dir / "Broken.json") << R"({"maps": [{"name": "Tutorial"}]})";
  }
  void TearDown() override { fs::remove_all(dir); }

  // The fields are set between BeginBatch and EndBatch, so the component already has its asset and
  // map names when it wakes. Callers can look at the loaded actions as soon as this returns,
  // without running a frame.
  platform::PlayerInput& Make(const std::string& actions, const std::string& map) {
    platform::Object& o = h.Make("Player");
    h.engine.BeginBatch();
    auto& p = o.AddComponent<platform::PlayerInput>();
    p.actions = actions;
    p.defaultActionMap = map;
    h.engine.EndBatch();
    return p;
  }
};

}  // namespace

TEST_F(PlayerInputTest, LoadsItsNamedAssetAndEnablesTheDefaultMapWhileEnabled) {
  platform::PlayerInput& p = Make("Actions", "Tutorial");
  ASSERT_NE(p.Actions(), nullptr);
  EXPECT_TRUE(p.Actions()->FindActionMap("Tutorial")->Enabled());
  EXPECT_FALSE(p.Actions()->FindActionMap("Gameplay")->Enabled());
  EXPECT_EQ(p.CurrentActionMap(), p.Actions()->FindActionMap("Tutorial"));
  EXPECT_EQ(p.Actions()->System(), &input);
  // Switching the component off and on carries over to its current map, while the asset itself
  // stays loaded.
  p.SetEnabled(false);
  EXPECT_FALSE(p.Actions()->FindActionMap("Tutorial")->Enabled());
  p.SetEnabled(true);
  EXPECT_TRUE(p.Actions()->FindActionMap("Tutorial")->Enabled());
}

TEST_F(PlayerInputTest, MissingBadOrUnsafeAssetsAreLoggedErrors) {
  struct Case {
    const char* name;
    const char* mentions;
  };
  // Each case stops at a different step: finding the file, checking its contents, or refusing the
  // name before a path outside the directory can be formed from it.
  const Case cases[] = {{"Nowhere", "cannot read"},
                        {"Broken", "missing \"id\""},
                        {"../Actions", "not a plain file name"},
                        {"", "no action asset"}};
  for (const Case& c : cases) {
    // Players of earlier cases stay in the engine, so the log is emptied to count only the entry
    // of this case.
    h.log.Clear();
    platform::PlayerInput& p = Make(c.name, "Tutorial");
    EXPECT_EQ(p.Actions(), nullptr) << c.name;
    ASSERT_EQ(h.log.Entries().size(), 1U) << c.name;
    EXPECT_EQ(h.log.Entries()[0].level, platform::LogLevel::Error);
    EXPECT_NE(h.log.Entries()[0].text.find(c.mentions), std::string::npos)
        << h.log.Entries()[0].text;
  }
}

TEST_F(PlayerInputTest, AnUnknownDefaultMapIsAWarning) {
  // A wrong map name does not cost the player its asset: the actions are there, no map is current,
  // and one entry is logged.
  platform::PlayerInput& p = Make("Actions", "Credits");
  ASSERT_NE(p.Actions(), nullptr);
  EXPECT_EQ(p.CurrentActionMap(), nullptr);
  EXPECT_EQ(h.log.Entries().size(), 1U);
}

TEST_F(PlayerInputTest, TheEngineRunsTheInputUpdateAtTheStartOfEachFrame) {
  platform::PlayerInput& p = Make("Actions", "Tutorial");
  int skips = 0;
  p.Actions()->FindAction("Skip")->performed.Add(
      &skips, [&](const platform::CallbackContext&) { ++skips; });
  input.QueueValue("<Keyboard>/space", platform::Vec2(1, 0));
  // Queueing alone calls nobody; the callback runs inside the frame below.
  EXPECT_EQ(skips, 0);
  h.Frames(1);
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(h.engine.Service<platform::InputSystem>(), &input);
}

namespace {

// Gives the test a public way to send a value through the base class.
class Pusher final : public platform::OnScreenControl {
 public:
  void Send(platform::Vec2 v) { SendValueToControl(v); }
};

}  // namespace

TEST_F(PlayerInputTest, OnScreenControlsFeedTheVirtualDeviceAndReleaseWhenDisabled) {
  platform::Object& o = h.Make("Stick");
  auto& pusher = o.AddComponent<Pusher>();
  pusher.m_ControlPath = "<Gamepad>/leftStick";
  pusher.Send(platform::Vec2(0.5F, 0));
  h.Frames(1);
  platform::Control& stick =
      *input.GetDevice(platform::DeviceKind::Gamepad, true).FindControl("leftStick");
  EXPECT_EQ(stick.ReadVector2(), platform::Vec2(0.5F, 0));
  pusher.SetEnabled(false);
  // The release is an input like any other, so the stick reads zero only after another frame.
  h.Frames(1);
  EXPECT_EQ(stick.ReadVector2(), platform::Vec2(0, 0));

  pusher.SetEnabled(true);
  pusher.m_ControlPath = "<Gamepad>/wobble";
  pusher.Send(platform::Vec2(1, 0));
  // The second send with the same unknown path adds no log entry, so a control that sends every
  // frame cannot flood the log.
  pusher.Send(platform::Vec2(1, 0));
  EXPECT_EQ(h.log.Count("On-screen control: unknown control path \"<Gamepad>/wobble\""), 1);
}

// The file is read and checked once; every player gets a copy of its own, bound to the
// devices, composites included.
TEST_F(PlayerInputTest, EachPlayerGetsItsOwnCopyOfAnAssetReadOnce) {
  std::ofstream(dir / "Walk.json") << R"({"name": "Walk", "maps": [
      {"name": "Gameplay", "id": "m1", "actions": [
        {"name": "Move", "id": "a1", "type": "Value", "expectedControlType": "Vector2",
         "bindings": [{"id": "c1", "composite": "2DVector", "parts": [
           {"id": "p1", "name": "up", "path": "<Keyboard>/w"},
           {"id": "p2", "name": "down", "path": "<Keyboard>/s"},
           {"id": "p3", "name": "left", "path": "<Keyboard>/a"},
           {"id": "p4", "name": "right", "path": "<Keyboard>/d"}]}]},
        {"name": "Jump", "id": "a2", "type": "Button",
         "bindings": [{"id": "b1", "path": "<Keyboard>/space"}]}]}]})";
  platform::PlayerInput& first = Make("Walk", "Gameplay");
  ASSERT_NE(first.Actions(), nullptr);
  // With the file gone, the second player can only be served from what was read for the first.
  fs::remove(dir / "Walk.json");
  platform::PlayerInput& second = Make("Walk", "Gameplay");
  ASSERT_NE(second.Actions(), nullptr) << "the file was read again";
  ASSERT_NE(first.Actions(), second.Actions());

  std::string error;
  // The override goes to the first player's copy. Space is pressed below, so its Jump, now on tab,
  // stays up while the second player's Jump is down.
  ASSERT_TRUE(first.Actions()->FindAction("Jump")->ApplyBindingOverride(
      0, {.path = "<Keyboard>/tab", .interactions = "", .processors = ""}, &error))
      << error;
  input.QueueValue("<Keyboard>/w", platform::Vec2(1, 0));
  input.QueueValue("<Keyboard>/space", platform::Vec2(1, 0));
  h.Frames(1);
  for (platform::PlayerInput* p : {&first, &second}) {
    // The w key is the "up" part of the composite, so a pressed value of 1 becomes the vector (0,
    // 1) in both copies.
    EXPECT_EQ(p->Actions()->FindAction("Move")->ReadVector2(), platform::Vec2(0, 1));
    EXPECT_EQ(p->Actions()->System(), &input);
  }
  EXPECT_FALSE(first.Actions()->FindAction("Jump")->IsPressed());
  EXPECT_TRUE(second.Actions()->FindAction("Jump")->IsPressed());
  first.SetEnabled(false);
  EXPECT_TRUE(second.Actions()->FindActionMap("Gameplay")->Enabled());

  // A new asset directory is read afresh.
  input.SetAssetDirectory(dir);
  h.log.Clear();
  // Setting the directory drops what was read before, even when the path is the same, so the
  // deleted file is now missed.
  EXPECT_EQ(Make("Walk", "Gameplay").Actions(), nullptr);
  ASSERT_EQ(h.log.Entries().size(), 1U);
  EXPECT_NE(h.log.Entries()[0].text.find("cannot read"), std::string::npos);
}
