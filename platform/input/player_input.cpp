/*
 * Connects scene components to the InputSystem service, which each looks up when it needs it.
 * PlayerInput fetches its asset on first use through Actions, enables the default map in OnEnable
 * and disables the whole asset in OnDisable. OnScreenControl works in the other direction and
 * feeds values to virtual devices.
 */
#include "platform/input/player_input.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input_system.h"

namespace platform {

InputActionAsset* PlayerInput::Actions() {
  // A failure is remembered too, so later calls return null without loading or logging again until
  // SetActions clears the flag.
  if (asset_ || loadFailed_) return asset_.get();
  auto* system = GetEngine().Service<InputSystem>();
  if (!system) {
    loadFailed_ = true;
    Log::Error("PlayerInput: no input system to load \"" + actions + "\" with", &GetObject());
    return nullptr;
  }
  if (actions.empty()) {
    loadFailed_ = true;
    Log::Error("PlayerInput: no action asset named", &GetObject());
    return nullptr;
  }
  AssetLoadResult result = system->LoadAsset(actions);
  if (!result.asset) {
    loadFailed_ = true;
    Log::Error("PlayerInput: " + result.error, &GetObject());
    return nullptr;
  }
  asset_ = std::move(result.asset);
  return asset_.get();
}

void PlayerInput::SetActions(std::unique_ptr<InputActionAsset> asset) {
  // Remembered first because OnDisable clears live_. The old asset is disabled before it is
  // replaced, and the new one then goes through the normal enabling path.
  const bool live = live_;
  if (live) OnDisable();
  asset_ = std::move(asset);
  loadFailed_ = false;
  if (live) OnEnable();
}

void PlayerInput::Awake() {
  (void)Actions();
}

void PlayerInput::OnEnable() {
  // Set before the early returns, so a later SetActions still enables its asset when this one
  // failed to load.
  live_ = true;
  InputActionAsset* asset = Actions();
  if (!asset || defaultActionMap.empty()) return;
  InputActionMap* map = asset->FindActionMap(defaultActionMap);
  if (!map) {
    Log::Warning("PlayerInput: action map \"" + defaultActionMap + "\" not found in \"" +
                     asset->Name() + "\"",
                 &GetObject());
    return;
  }
  current_ = Ref<InputActionMap>(map);
  map->Enable();
}

void PlayerInput::OnDisable() {
  live_ = false;
  if (asset_) asset_->Disable();
  current_.Reset();
}

void OnScreenControl::SendValueToControl(float value) {
  SendValueToControl(Vec2(value, 0));
}

void OnScreenControl::SendValueToControl(Vec2 value) {
  auto* system = GetEngine().Service<InputSystem>();
  if (!system) return;
  if (!system->SendVirtual(m_ControlPath, value)) {
    if (!reportedBadPath_) {
      reportedBadPath_ = true;
      Log::Error("On-screen control: unknown control path \"" + m_ControlPath + "\"", &GetObject());
    }
    return;
  }
  sent_ = true;
}

void OnScreenControl::OnDisable() {
  // A control that never sent anything must stay silent, because even a zero would connect the
  // virtual device.
  if (!sent_) return;
  sent_ = false;
  if (auto* system = GetEngine().Service<InputSystem>())
    system->SendVirtual(m_ControlPath, Vec2(0));
}

}  // namespace platform
