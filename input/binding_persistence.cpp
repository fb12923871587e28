/*
 * Moves binding overrides and two sensitivities between the preference store and the running game.
 * Enabling RebindSaveLoad loads them; the setters change only the static values, which reach the
 * store when SaveParams is called. ResetAllBindings clears the overrides both in the live asset
 * and in the store. CustomComposite is separate from this: a start-up hook registers it as an
 * input composite that scales a stick by a multiplier.
 */
#include "input/binding_persistence.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/actions.h"
#include "platform/input/player_input.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(RebindSaveLoad, platform::Component, actions, MouseSensivity, StickSensivity,
             GetMouseSensivity, GetJoystickSensivity, SetMouseSensivity, SetJoystickSensivity,
             SaveParams)
DH_COMPONENT(ResetAllBindings, platform::Component, inputActions, ResetAll)

float RebindSaveLoad::MouseSensivity = RebindSaveLoad::kDefaultMouseSensivity;
// Static, so every RebindSaveLoad shares one value, and enabling another instance reloads it from
// the store.
float RebindSaveLoad::StickSensivity = RebindSaveLoad::kDefaultStickSensivity;

namespace {

// Loading, saving and resetting all use these keys; renaming one would orphan the values players
// have already stored.
constexpr const char* kRebindsKey = "rebinds";
constexpr const char* kMouseKey = "MouseSensivity";
constexpr const char* kStickKey = "StickSensivity";

// A float key; any other kind, or a value that is not finite, gives `fallback`.
float ReadSensivity(const platform::PreferenceStore& store, const char* key, float fallback) {
  const platform::PreferenceValue* value = store.Find(key);
  if (!value) return fallback;
  // The stored type must be exactly float: an integer 2 is not converted but gives the fallback.
  if (const float* f = std::get_if<float>(value); f && std::isfinite(*f)) return *f;
  platform::Log::Info(std::string("Stored ") + key + " is not a float; the default applies.");
  return fallback;
}

// Static initialization only queues the hook; the composite is registered when the start-up hooks
// run.
const bool customCompositeHook = [] {
  platform::StartupHooks::Add("CustomComposite",
                              [](platform::Engine&) { CustomComposite::Initialize(); });
  return true;
}();

}  // namespace

void RebindSaveLoad::SetMouseSensivity(float value, std::string /*source*/) {
  MouseSensivity = value;
}

void RebindSaveLoad::SetJoystickSensivity(float value, std::string /*source*/) {
  StickSensivity = value;
}

platform::PreferenceStore* RebindSaveLoad::Store() const {
  platform::PreferenceStore* store = GetEngine().Service<platform::PreferenceStore>();
  if (!store) platform::Log::Warning("RebindSaveLoad: no preference store", &GetObject());
  return store;
}

// Without a store nothing changes. Without an input asset the overrides are skipped, but the
// sensitivities are still loaded.
void RebindSaveLoad::OnEnable() {
  platform::PreferenceStore* store = Store();
  if (!store) return;
  const std::string rebinds = store->GetString(kRebindsKey, "");
  if (!rebinds.empty()) {
    platform::PlayerInput* input = actions.Get();
    if (platform::InputActionAsset* asset = input ? input->Actions() : nullptr) {
      asset->LoadBindingOverridesFromJson(rebinds);
    }
  }
  MouseSensivity = ReadSensivity(*store, kMouseKey, kDefaultMouseSensivity);
  StickSensivity = ReadSensivity(*store, kStickKey, kDefaultStickSensivity);
}

void RebindSaveLoad::SaveParams() {
  platform::PreferenceStore* store = Store();
  if (!store) return;
  // Without an asset the stored overrides are kept rather than wiped.
  platform::PlayerInput* input = actions.Get();
  if (platform::InputActionAsset* asset = input ? input->Actions() : nullptr) {
    store->SetString(kRebindsKey, asset->SaveBindingOverridesAsJson());
  }
  store->SetFloat(kMouseKey, MouseSensivity);
  store->SetFloat(kStickKey, StickSensivity);
  // Flushed once, after all the values are set.
  store->Flush();
}

// The stored key is deleted even when there is no live asset; otherwise the next enable would load
// the old overrides again. The sensitivities are not touched.
void ResetAllBindings::ResetAll() {
  if (platform::PlayerInput* input = inputActions.Get()) {
    if (platform::InputActionAsset* asset = input->Actions()) {
      for (const auto& map : asset->Maps())
        map->RemoveAllBindingOverrides();
    }
  }
  if (auto* store = GetEngine().Service<platform::PreferenceStore>()) store->DeleteKey(kRebindsKey);
}

// With multiplier 0.5 and scaleFactor 3 the factor is 1.5, so a stick at (0.4, -0.2) reads (0.6,
// -0.3). The result is not clamped.
platform::Vec2 CustomComposite::ReadValue(const platform::CompositeContext& context) {
  const platform::Vec2 stick = context.ReadVector2("stick");
  const float multiplier = context.ReadFloat("multiplier");
  const float factor = multiplier * scaleFactor;
  return platform::Vec2(stick.x * factor, stick.y * factor);
}

// An unknown name returns false and leaves the scale unchanged.
bool CustomComposite::SetParameter(std::string_view name, float value) {
  if (name != "scaleFactor") return false;
  scaleFactor = value;
  return true;
}

// The part names must match those ReadValue asks for, and the parameter name the one SetParameter
// accepts.
void CustomComposite::Initialize() {
  platform::CompositeInfo info;
  info.className = "CustomComposite";
  info.valueType = platform::ControlType::Vector2;
  info.parts = {{"multiplier", platform::ControlType::Axis},
                {"stick", platform::ControlType::Vector2}};
  info.parameters = {{"scaleFactor", 1}};
  info.displayFormat = "{multiplier}*{stick}";
  info.create = [] { return std::make_unique<CustomComposite>(); };
  platform::InputComposites::Register(std::move(info));
}
