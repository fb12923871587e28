/*
 * Checks how binding composites are named, registered and run. A small composite defined here is
 * registered under a name derived from its class name, then used by that name in an asset's JSON.
 * Queued device values pass through its parts and its ReadValue to the action. Registration has to
 * come before the asset is built, because the loader rejects a composite name it does not know.
 */
#include <gtest/gtest.h>

#include "platform/input/composites.h"
#include "platform/input/input_system.h"
#include "tests/platform/input/input_test_util.h"

using platform::InputComposites;
using platform::Vec2;

TEST(Composites, RegisteredNameDropsATrailingCompositeSuffix) {
  struct Case {
    const char* className;
    const char* name;
  };
  // One suffix is removed, and just from the end: "ScaledCompositeComposite" keeps its first
  // "Composite". A name that is nothing but the suffix stays whole, as it would otherwise become
  // empty.
  const Case cases[] = {{"CustomComposite", "Custom"},
                        {"Custom", "Custom"},
                        {"Composite", "Composite"},
                        {"CompositeStick", "CompositeStick"},
                        {"ScaledCompositeComposite", "ScaledComposite"}};
  for (const Case& c : cases)
    EXPECT_EQ(InputComposites::NameFromClass(c.className), c.name);
}

namespace {

// Doubles a stick when a button is held: a small composite with a parameter.
class BoostComposite final : public platform::InputBindingComposite {
 public:
  // With the default of 1, holding the button changes nothing until the binding sets a parameter.
  float boost = 1;
  Vec2 ReadValue(const platform::CompositeContext& c) override {
    return c.ReadVector2("stick") * (c.ReadButton("hold") ? boost : 1.0F);
  }
  bool SetParameter(std::string_view name, float value) override {
    // Returning false reports an unknown parameter name and leaves the value as it was.
    if (name != "boost") return false;
    boost = value;
    return true;
  }
};

}  // namespace

TEST(Composites, ARegisteredCompositeDrivesAnActionWithItsParameters) {
  platform::CompositeInfo info;
  info.className = "BoostComposite";
  info.valueType = platform::ControlType::Vector2;
  info.parts = {{"stick", platform::ControlType::Vector2}, {"hold", platform::ControlType::Button}};
  info.parameters = {{"boost", 1}};
  info.create = [] { return std::make_unique<BoostComposite>(); };
  // The class name loses its suffix and becomes "Boost"; the lookup below uses "boost" and still
  // finds it, so case does not matter there.
  EXPECT_EQ(InputComposites::Register(info), "Boost");
  ASSERT_NE(InputComposites::Find("boost"), nullptr);

  platform::InputSystem input;
  auto asset = input_test::Build(
      input_test::OneAction("Value", "Vector2", R"({"id": "c", "composite": "Boost",
      "parameters": {"boost": 3}, "parts": [
        {"id": "s", "name": "stick", "path": "<Gamepad>/leftStick"},
        {"id": "h", "name": "hold", "path": "<Keyboard>/leftShift"}]})"),
      &input);
  asset->Enable();
  // The connect event is queued before the stick value because values for a disconnected gamepad
  // are dropped. One update then applies both in order.
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  input.QueueValue("<Gamepad>/leftStick", Vec2(0.2F, 0));
  input.InputUpdate();
  EXPECT_EQ(asset->FindAction("A")->ReadVector2(), Vec2(0.2F, 0));
  input.QueueValue("<Keyboard>/leftShift", Vec2(1, 0));
  input.InputUpdate();
  // The held shift key brings in the parameter: 0.2 * 3 = 0.6, compared with a tolerance because
  // of float rounding.
  EXPECT_NEAR(asset->FindAction("A")->ReadVector2().x, 0.6F, 1e-6F);

  auto bad = platform::InputActionAsset::FromJson(
      input_test::OneAction(
          "Value", "Vector2",
          R"({"id": "c", "composite": "Boost", "parameters": {"speed": 3}, "parts": []})"),
      nullptr);
  EXPECT_NE(bad.error.find("no parameter \"speed\""), std::string::npos) << bad.error;
}
