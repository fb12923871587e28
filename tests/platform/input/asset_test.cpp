/*
 * Feeds JSON texts to InputActionAsset::FromJson and checks its two outcomes: an asset whose maps,
 * actions and bindings can be looked up, or a null asset with an error text. Much of the JSON
 * comes from the shared helpers OneAction and Binding, so a case spells out just the piece under
 * test. No input system is passed, so these tests cover loading and the enabled flag without
 * applying any device input.
 */
#include <gtest/gtest.h>

#include "platform/input/actions.h"
#include "tests/platform/input/input_test_util.h"

using input_test::Binding;
using input_test::OneAction;

TEST(ActionAsset, BuildsMapsActionsAndBindingsWithTheirIds) {
  // The last argument of OneAction switches the initial state check on. It is off by default, so
  // the later InitialStateCheck() test proves that the value was read from the JSON.
  auto result = platform::InputActionAsset::FromJson(
      OneAction("Value", "Vector2", Binding("b-1", "<Gamepad>/leftStick"), true), nullptr);
  ASSERT_TRUE(result.asset) << result.error;
  const auto& asset = *result.asset;
  EXPECT_EQ(asset.Name(), "T");
  ASSERT_EQ(asset.Maps().size(), 1U);
  EXPECT_EQ(asset.Maps()[0]->Id(), "m1");
  // The lookup takes "map/action" here and the bare action name in the last test; both forms find
  // the action.
  const platform::InputAction* a = asset.FindAction("M/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Id(), "a1");
  EXPECT_EQ(a->Type(), platform::InputActionType::Value);
  EXPECT_TRUE(a->InitialStateCheck());
  EXPECT_FALSE(a->IsScalar());
  ASSERT_EQ(a->Bindings().size(), 1U);
  EXPECT_EQ(a->Bindings()[0].id, "b-1");
  EXPECT_EQ(a->Bindings()[0].path, "<Gamepad>/leftStick");
}

TEST(ActionAsset, RejectsBadAssetsWithAnErrorNamingTheFault) {
  const std::string action = R"({"name": "Pause", "id": "a1", "type": "Button", "bindings": []})";
  const std::string action2 = R"({"name": "Pause", "id": "a2", "type": "Button", "bindings": []})";
  struct Case {
    std::string json;
    std::string mentions;
  };
  // The second text is a fragment searched for in the error, not the whole message, so the wording
  // around it is free to change. OneAction already uses the ids m1 and a1, so a case built with it
  // needs other ids unless a clash is what it tests.
  const Case cases[] = {
      {"{not json", "not valid JSON"},
      {R"({"maps": [{"name": "UI", "id": "m1", "actions": []}, {"name": "UI", "id": "m2", "actions": []}]})",
       "duplicate action map name \"UI\""},
      {R"({"maps": [{"name": "UI", "id": "m1", "actions": [)" + action + "," + action2 + "]}]}",
       "duplicate action name \"Pause\""},
      {OneAction("Button", "Button", Binding("b1", "<Keyboard>/spacebar")),
       "unknown control path \"<Keyboard>/spacebar\""},
      {OneAction("Button", "Button",
                 Binding("b1", "<Keyboard>/space") + "," + Binding("b1", "<Keyboard>/tab")),
       "duplicate id \"b1\""},
      {OneAction("Button", "Button", Binding("b1", "<Gamepad>/leftStick")),
       "is a Vector2, the action expects Button"},
      {OneAction("Value", "Vector2", R"({"id": "c", "composite": "Wobble", "parts": []})"),
       "unknown composite \"Wobble\""},
      {OneAction(
           "Value", "Vector2",
           R"({"id": "c", "composite": "2DVector", "parts": [{"id": "p", "name": "sideways", "path": "<Keyboard>/a"}]})"),
       "has no part \"sideways\""},
      {OneAction("Button", "Button",
                 R"({"id": "b", "path": "<Keyboard>/a", "processors": "squash"})"),
       "unknown processor \"squash\""},
      {OneAction("Button", "Button",
                 R"({"id": "b", "path": "<Keyboard>/a", "interactions": "hold"})"),
       "unsupported interactions \"hold\""},
      {OneAction("Toggle", "Button", ""), "unknown action type \"Toggle\""},
      {R"({"maps": [{"name": "UI", "actions": []}]})", "map \"UI\": missing \"id\""},
      {R"({"maps": [{"name": "UI", "id": "m", "actions": [], "colour": 1}]})",
       "unknown member \"colour\""},
      {R"({"maps": {}})", "\"maps\" must be a list"},
  };
  for (const Case& c : cases) {
    auto result = platform::InputActionAsset::FromJson(c.json, nullptr);
    EXPECT_FALSE(result.asset) << c.json;
    EXPECT_NE(result.error.find(c.mentions), std::string::npos)
        << "error \"" << result.error << "\" should mention " << c.mentions;
  }
}

TEST(ActionAsset, ErrorsSayWhichMapAndActionHoldTheFault) {
  auto result = platform::InputActionAsset::FromJson(
      OneAction("Button", "Button", Binding("b1", "<Keyboard>/nokey")), nullptr);
  // The location runs from the outside in: map, action, then the binding by its id, since bindings
  // in this JSON have no name.
  EXPECT_NE(result.error.find("map \"M\", action \"A\", binding \"b1\""), std::string::npos)
      << result.error;
}

TEST(ActionAsset, EveryBuildIsAFreshIndependentCopy) {
  const std::string json = OneAction("Button", "Button", Binding("b1", "<Keyboard>/space"));
  auto first = platform::InputActionAsset::FromJson(json, nullptr);
  auto second = platform::InputActionAsset::FromJson(json, nullptr);
  // Enabling the first asset must leave the second disabled. If the two builds from the same text
  // shared their actions, the last check would see the second one enabled too.
  first.asset->Enable();
  EXPECT_TRUE(first.asset->FindAction("A")->Enabled());
  EXPECT_FALSE(second.asset->FindAction("A")->Enabled());
}
