#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/input/composites.h"

namespace platform {
class PlayerInput;
class PreferenceStore;
}  // namespace platform

// Keeps the binding overrides of `actions` and the two look sensitivities in the preference
// store: loads them when enabled, saves them (and flushes) when disabled. Stored
// overrides that are not valid leave the asset as it was; a sensitivity that is not a
// finite float reads as its default.
class RebindSaveLoad final : public platform::Component {
 public:
  static constexpr float kDefaultMouseSensivity = 0.02F;
  static constexpr float kDefaultStickSensivity = 1.0F;

  platform::Ref<platform::PlayerInput> actions;  // whose action asset is kept
  static float MouseSensivity;
  static float StickSensivity;

  static float GetMouseSensivity() { return MouseSensivity; }
  static float GetJoystickSensivity() { return StickSensivity; }
  // `source` is accepted and has no effect. Nothing is stored until SaveParams.
  static void SetMouseSensivity(float value, std::string source);
  static void SetJoystickSensivity(float value, std::string source);

  void SaveParams();

  void OnEnable() override;
  void OnDisable() override { SaveParams(); }

 private:
  platform::PreferenceStore* Store() const;
};

// Removes every binding override of `inputActions` and forgets the stored ones.
class ResetAllBindings final : public platform::Component {
 public:
  platform::Ref<platform::PlayerInput> inputActions;

  void ResetAll();
};

// A 2D stick scaled by an axis value and a constant factor: the value is
// stick × (multiplier × scaleFactor). Registered as "Custom" by a start-up hook.
class CustomComposite final : public platform::InputBindingComposite {
 public:
  float scaleFactor = 1;

  platform::Vec2 ReadValue(const platform::CompositeContext& context) override;
  bool SetParameter(std::string_view name, float value) override;

  // Registers the composite under the name derived from its class; once per run.
  static void Initialize();
};
