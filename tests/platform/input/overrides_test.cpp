/*
 * Checks binding overrides: applying them, saving and loading them as JSON, and removing them. The
 * fixture supplies an asset with two maps, and its helpers find a binding by id and override its
 * path. Tests compare the saved text or the effective path, and some also send key presses to see
 * which binding responds. The log capture shows what a load rejected.
 */
#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/input/actions.h"
#include "platform/input/input_system.h"
#include "tests/platform/input/input_test_util.h"

using platform::Vec2;

namespace {

// Two maps, each with an action whose binding can be overridden.
struct Overrides : ::testing::Test {
  // Each test gets a new fixture, so overrides do not leak between tests. The member order
  // matters: the asset is built with the address of the input system, so it comes after it and is
  // destroyed before it.
  platform::LogCapture log;
  platform::InputSystem input;
  std::unique_ptr<platform::InputActionAsset> asset = input_test::Build(R"({"maps": [
      {"name": "Player", "id": "m1", "actions": [
        {"name": "Jump", "id": "a1", "type": "Button", "expectedControlType": "Button",
         "bindings": [{"id": "jump-key", "path": "<Keyboard>/space"}]},
        {"name": "Move", "id": "a2", "type": "Value", "expectedControlType": "Vector2",
         "bindings": [{"id": "move-stick", "path": "<Gamepad>/leftStick"}]}]},
      {"name": "UI", "id": "m2", "actions": [
        {"name": "Submit", "id": "a3", "type": "Button",
         "bindings": [{"id": "submit-key", "path": "<Keyboard>/enter"}]}]}]})",
                                                                        &input);

  const platform::InputBinding& B(const char* id) {
    // FindBinding returns the owning action and fills in the index. The id has to be one from the
    // fixture's JSON, as the result is used directly.
    int index = -1;
    platform::InputAction* a = asset->FindBinding(id, index);
    return a->Bindings()[static_cast<std::size_t>(index)];
  }
  void Override(const char* id, const std::string& path) {
    int index = -1;
    platform::InputAction* a = asset->FindBinding(id, index);
    std::string error;
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_TRUE(a->ApplyBindingOverride(index, {path, "", ""}, &error)) << error;
  }
};

}  // namespace

TEST_F(Overrides, NoOverrideSavesAsEmptyText) {
  // Without overrides the result is empty text, not a JSON object with an empty list.
  EXPECT_EQ(asset->SaveBindingOverridesAsJson(), "");
}

TEST_F(Overrides, SaveListsOnlyOverriddenBindingsInTheStoredFormat) {
  Override("jump-key", "<Keyboard>/j");
  // The whole text is compared, so the member order and the lack of spaces are part of the format.
  // The bindings that are not overridden are absent.
  EXPECT_EQ(
      asset->SaveBindingOverridesAsJson(),
      R"({"bindings":[{"action":"Player/Jump","id":"jump-key","path":"<Keyboard>/j","interactions":"","processors":""}]})");
}

TEST_F(Overrides, AnOverrideRebindsAnEnabledActionAtOnce) {
  int jumps = 0;
  asset->FindAction("Jump")->performed.Add(&jumps,
                                           [&](const platform::CallbackContext&) { ++jumps; });
  asset->Enable();
  // Applied after Enable() on purpose: the old key must stop working and the new one start without
  // enabling the asset again.
  Override("jump-key", "<Keyboard>/j");
  input.QueueValue("<Keyboard>/space", Vec2(1, 0));
  input.InputUpdate();
  EXPECT_EQ(jumps, 0);
  input.QueueValue("<Keyboard>/j", Vec2(1, 0));
  input.InputUpdate();
  EXPECT_EQ(jumps, 1);
}

TEST_F(Overrides, LoadReplacesExistingOverridesAndRoundTrips) {
  Override("submit-key", "<Keyboard>/space");
  ASSERT_TRUE(asset->LoadBindingOverridesFromJson(
      R"({"bindings":[{"action":"Player/Jump","id":"jump-key","path":"<Keyboard>/k","interactions":"","processors":""}]})"));
  // The loaded text does not mention submit-key, so its earlier override is gone: loading replaces
  // the set instead of merging into it.
  EXPECT_FALSE(B("submit-key").HasOverride());
  EXPECT_EQ(B("jump-key").EffectivePath(), "<Keyboard>/k");
  const std::string saved = asset->SaveBindingOverridesAsJson();
  // Clearing in between makes sure that the second save reflects what was loaded and not what was
  // still in place.
  asset->RemoveAllBindingOverrides();
  EXPECT_EQ(asset->SaveBindingOverridesAsJson(), "");
  ASSERT_TRUE(asset->LoadBindingOverridesFromJson(saved));
  EXPECT_EQ(asset->SaveBindingOverridesAsJson(), saved);
}

TEST_F(Overrides, BadTextOrShapeIsLoggedAndChangesNothing) {
  Override("jump-key", "<Keyboard>/j");
  const std::string before = asset->SaveBindingOverridesAsJson();
  // The faults go from the outside in: text that does not parse, a top level that is no object, a
  // missing or wrong "bindings", an entry that is no object, then a missing id, an id of the wrong
  // type and a path of the wrong type.
  const char* bad[] = {
      "not json at all",
      "[1, 2]",
      R"({"rebinds": []})",
      R"({"bindings": {}})",
      R"({"bindings": [42]})",
      R"({"bindings": [{"path": "<Keyboard>/k"}]})",
      R"({"bindings": [{"id": 7, "path": "<Keyboard>/k"}]})",
      R"({"bindings": [{"id": "move-stick", "path": ["<Keyboard>/k"]}]})",
  };
  for (const char* text : bad) {
    // Cleared for each text, so the count of one below belongs to this load alone.
    log.Clear();
    EXPECT_FALSE(asset->LoadBindingOverridesFromJson(text)) << text;
    // The old override must survive a failed load, although a successful one would have replaced
    // it.
    EXPECT_EQ(asset->SaveBindingOverridesAsJson(), before) << text;
    ASSERT_EQ(log.Entries().size(), 1U) << text;
    EXPECT_EQ(log.Entries()[0].level, platform::LogLevel::Warning);
  }
}

TEST_F(Overrides, EntriesForMissingBindingsOrBadPathsAreSkippedTheRestApplies) {
  // The one good entry comes last, which shows that the three skipped before it do not stop the
  // load. The call still returns true.
  ASSERT_TRUE(asset->LoadBindingOverridesFromJson(R"({"bindings":[
      {"action":"Player/Dash","id":"gone-id","path":"<Keyboard>/x","interactions":"","processors":""},
      {"action":"Player/Move","id":"move-stick","path":"<Keyboard>/x","interactions":"","processors":""},
      {"action":"UI/Submit","id":"submit-key","path":"<Keyboard>/nokey","interactions":"","processors":""},
      {"action":"Player/Jump","id":"jump-key","path":"<Mouse>/leftButton","interactions":"","processors":""}]})"));
  EXPECT_EQ(B("jump-key").EffectivePath(), "<Mouse>/leftButton");
  EXPECT_FALSE(B("move-stick").HasOverride());  // a button cannot drive a 2D value
  EXPECT_FALSE(B("submit-key").HasOverride());
  // Each skipped entry leaves one line, in the order of the entries: an unknown id, a control of
  // the wrong type, and an unknown path.
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_NE(lines[0].find("gone-id"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Player/Move"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("<Keyboard>/nokey"), std::string::npos) << lines[2];
}

TEST(OverridesOnParts, APartTakesOnlyAControlItsCompositeCanRead) {
  platform::InputSystem input;
  auto asset = input_test::Build(
      input_test::OneAction("Value", "Vector2", R"({"id": "c", "composite": "2DVector", "parts": [
      {"id": "up", "name": "up", "path": "<Keyboard>/w"}]})"),
      &input);
  int index = -1;
  platform::InputAction* a = asset->FindBinding("up", index);
  std::string error;
  // The action expects a Vector2, but the part "up" does not accept one, so the check goes by the
  // part and not by the action.
  EXPECT_FALSE(a->ApplyBindingOverride(index, {"<Gamepad>/leftStick", "", ""}, &error));
  EXPECT_NE(error.find("does not fit part \"up\""), std::string::npos) << error;
  EXPECT_TRUE(a->ApplyBindingOverride(index, {"<Keyboard>/i", "", ""}, &error)) << error;
  // The index here is that of the composite itself. It gets its value from its parts, so a path
  // override on it is refused.
  EXPECT_FALSE(a->ApplyBindingOverride(asset->FindAction("A")->BindingIndex("c"),
                                       {"<Keyboard>/i", "", ""}, &error));
  asset->Enable();
  input.QueueValue("<Keyboard>/i", Vec2(1, 0));
  input.InputUpdate();
  // The key now drives the "up" part, which gives (0,1).
  EXPECT_EQ(asset->FindAction("A")->ReadVector2(), Vec2(0, 1));
}

TEST_F(Overrides, RemoveAllPerMapLeavesOtherMaps) {
  Override("jump-key", "<Keyboard>/j");
  Override("submit-key", "<Keyboard>/space");
  // Goes through the Player map, so the override in the UI map must remain.
  asset->FindActionMap("Player")->RemoveAllBindingOverrides();
  EXPECT_FALSE(B("jump-key").HasOverride());
  EXPECT_TRUE(B("submit-key").HasOverride());
}
