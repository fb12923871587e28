#pragma once

#include <memory>
#include <string_view>

#include "platform/input/actions.h"

namespace platform {
class InputSystem;
}

// The game's own action set: one map "Player" with Shoot, Info, Move, Jump, Stop and Rotate,
// built fresh from its embedded description by every user, so enabling one copy never
// touches another (nor the player-input component's asset). Each action has one binding,
// except Move: the gamepad's left stick (which the touch joystick also feeds) and two keyboard
// 2D-vector composites, WASD and the arrow keys, whose diagonals have length 1.
class InputControls {
 public:
  // The actions of the "Player" map.
  struct PlayerActions {
    platform::InputActionMap* map = nullptr;
    platform::InputAction* Shoot = nullptr;
    platform::InputAction* Info = nullptr;
    platform::InputAction* Move = nullptr;
    platform::InputAction* Jump = nullptr;
    platform::InputAction* Stop = nullptr;
    platform::InputAction* Rotate = nullptr;

    void Enable() { map->Enable(); }
    void Disable() { map->Disable(); }
    [[nodiscard]] bool Enabled() const { return map->Enabled(); }
  };

  // Without an input system the actions exist but receive nothing.
  explicit InputControls(platform::InputSystem* system);
  InputControls(const InputControls&) = delete;
  InputControls& operator=(const InputControls&) = delete;

  // The embedded description, in the input system's asset format.
  [[nodiscard]] static std::string_view Json();

  [[nodiscard]] platform::InputActionAsset& Asset() { return *asset_; }
  [[nodiscard]] PlayerActions& Player() { return player_; }
  void Enable() { asset_->Enable(); }
  void Disable() { asset_->Disable(); }

 private:
  std::unique_ptr<platform::InputActionAsset> asset_;
  PlayerActions player_;
};
