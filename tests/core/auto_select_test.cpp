#include "core/auto_select.h"

#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/ui_registry.h"
#include "tests/support/harness.h"

namespace {

using platform::Vec2;

constexpr const char* kAsset = R"({"name": "Menu", "maps": [{"name": "UI", "id": "m1", "actions": [
  {"name": "Move", "id": "a1", "type": "Value", "expectedControlType": "Vector2",
   "initialStateCheck": true, "bindings": [{"id": "b1", "path": "<Gamepad>/leftStick"}]}]}]})";

// A menu with one button, an event system, a player input whose "UI" map has "Move", and
// the auto-select component (added by each test, enabled at once).
struct AutoSelectTest : ::testing::Test {
  testing_support::EngineHarness h;
  platform::InputSystem input{&h.engine};
  platform::EventSystem& events = h.Make("EventSystem").AddComponent<platform::EventSystem>();
  platform::Button* button = nullptr;

  AutoSelectTest() {
    auto& canvas = h.Make("Canvas").AddComponent<platform::Canvas>();
    platform::Object& object = canvas.GetObject().CreateChild("StartBtn");
    object.AddComponent<platform::RectLayout>();
    object.AddComponent<platform::Image>();
    button = &object.AddComponent<platform::Button>();
    auto& player = h.Make("MenuInput").AddComponent<platform::PlayerInput>();
    auto asset = platform::InputActionAsset::FromJson(kAsset, &input);
    EXPECT_TRUE(asset.asset) << asset.error;
    player.SetActions(std::move(asset.asset));
    player.defaultActionMap = "UI";
    player.SetEnabled(false);
    player.SetEnabled(true);
  }
  // Woken once its fields are set, as scene data does.
  S_AutoSelect& Add(bool withDefault = true) {
    h.engine.BeginBatch();
    auto& select = h.Make("AutoSelect").AddComponent<S_AutoSelect>();
    if (withDefault) select.defaultSelectable = button;
    h.engine.EndBatch();
    return select;
  }
  void Stick(Vec2 value) { input.QueueValue("<Gamepad>/leftStick", value); }
  platform::Object* Selected() const { return events.CurrentSelectedGameObject(); }
};

TEST_F(AutoSelectTest, SelectsTheDefaultWhenEnabledAndWhenTheStickMovesWithNothingSelected) {
  S_AutoSelect& select = Add();
  EXPECT_EQ(Selected(), &button->GetObject());
  EXPECT_EQ(select.eventSystem.Get(), &events);

  events.SetSelectedGameObject(nullptr);
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  Stick({0.1f, 0});  // exactly 0.1 is not moving
  h.Frames(12);
  EXPECT_EQ(Selected(), nullptr);
  Stick({0, -0.11f});
  h.Frames(7);  // the watch looks every 0.1 seconds
  EXPECT_EQ(Selected(), &button->GetObject());
}

TEST_F(AutoSelectTest, WithoutAGamepadOrADefaultNothingIsSelected) {
  S_AutoSelect& select = Add();
  events.SetSelectedGameObject(nullptr);
  Stick({1, 0});  // dropped: no gamepad is connected
  h.Frames(12);
  EXPECT_FALSE(select.IsJoystickMoving());
  EXPECT_EQ(Selected(), nullptr);

  // A missing default is logged once per enable; the menu's buttons still work.
  h.engine.Destroy(select.GetObject());
  S_AutoSelect& bare = Add(false);
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  Stick({1, 0});
  h.Frames(12);
  EXPECT_TRUE(bare.IsJoystickMoving());
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_EQ(h.log.Count("S_AutoSelect: no default selectable; nothing is selected"), 1)
      << testing::PrintToString(h.log.Lines());
  int clicks = 0;
  button->onClick.AddListener(&clicks, [&clicks] { ++clicks; });
  button->Press();
  EXPECT_EQ(clicks, 1);
}

// As in a scene file that lists the menu's buttons before its event system.
TEST(AutoSelectScene, FindsAnEventSystemWrittenAfterItInTheSameScene) {
  testing_support::EngineHarness h;
  platform::UiRegistry registry(h.engine);
  h.engine.BeginBatch();
  platform::Object& start = h.Make("StartBtn");
  auto& button = start.AddComponent<platform::Button>();
  start.AddComponent<S_AutoSelect>().defaultSelectable = button;
  auto& events = h.Make("EventSystem").AddComponent<platform::EventSystem>();
  h.engine.EndBatch();
  EXPECT_EQ(events.CurrentSelectedGameObject(), &start);
}

}  // namespace
