#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/input/actions.h"

namespace platform {

// The player's input on a scene object: holds its own copy of the action asset named by
// `actions` (data/input/<actions>.json, through the InputSystem service) and enables the
// map `defaultActionMap` while it is enabled. Other maps are switched by whoever needs
// them; disabling the component disables the whole asset.
class PlayerInput final : public Component {
 public:
  // Earlier than ordinary components, so the asset exists when they wake.
  static constexpr int executionOrder = -100;

  std::string actions;           // asset name, for example "PlayerActions"
  std::string defaultActionMap;  // for example "Tutorial"; empty: none

  // The asset, built on first use; null when it cannot be built (the error is logged
  // once).
  [[nodiscard]] InputActionAsset* Actions();
  // Uses `asset` instead of a named one (objects built in code).
  void SetActions(std::unique_ptr<InputActionAsset> asset);
  [[nodiscard]] InputActionMap* CurrentActionMap() const { return current_.Get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unique_ptr<InputActionAsset> asset_;
  Ref<InputActionMap> current_;
  bool loadFailed_ = false;
  bool live_ = false;  // between OnEnable and OnDisable
};

// An on-screen control: a component that sends values to the control `m_ControlPath`
// names on a virtual device, so actions bound to that path see them as device input.
// Values sent in a frame reach the actions at the next input update. When disabled it
// sends the control's default (zero) once, so nothing stays held.
class OnScreenControl : public Component {
 public:
  std::string m_ControlPath;

  void OnDisable() override;

 protected:
  void SendValueToControl(float value);
  void SendValueToControl(Vec2 value);

 private:
  bool reportedBadPath_ = false;
  bool sent_ = false;
};

}  // namespace platform
