#pragma once

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"

namespace platform {
class Device;
class FeedbackPlayer;
class InputAction;
class Object;
class PlayerInput;
struct CallbackContext;
enum class InputDeviceChange;
}  // namespace platform

// Puts the game into play when the level starts and lets a "Skip" press (of the
// "Tutorial" map) start the opening feedback, once, never from the escape key.
class Gamemanager final : public platform::Component {
 public:
  platform::Ref<platform::FeedbackPlayer> FB_StartGame;
  platform::Ref<platform::PlayerInput> playerInput;
  platform::LevelEvent<> OnStartGameEvent;

  void StartGame(const platform::CallbackContext& context);
  void SwitchToGameplayState();
  void SwitchToUIState();
  // Removes the "Skip" handler.
  void Destroy();

  void Start() override;
  void OnDestroy() override { Destroy(); }

 private:
  platform::Ref<platform::InputAction> skip_;
  bool subscribed_ = false;
};

// Pauses and resumes play from the "Pause" and "ResumeGame" actions (and from the touch
// stop button through Pause). Resuming is refused while the controls overlay is shown.
class S_EscPause final : public platform::Component {
 public:
  platform::Ref<platform::FeedbackPlayer> FB_OnPause;
  platform::Ref<platform::FeedbackPlayer> FB_OnResume;
  platform::Ref<platform::Object> ControlsOverlay;
  platform::Ref<platform::PlayerInput> playerInput;
  platform::Ref<platform::InputAction> pauseGameAction;
  platform::Ref<platform::InputAction> resumeGameAction;
  bool isPaused = false;

  void Pause();
  void Resume();
  void OnPauseGame(const platform::CallbackContext& context);
  void OnResumeGame(const platform::CallbackContext& context);
  void OnDeviceChange(platform::Device& device, platform::InputDeviceChange change);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  platform::InputAction* Find(const char* name) const;
  void ListenPause(bool listen);
  void ListenResume(bool listen);
  void DropAllHandlers();

  // Handlers currently added, per action: a resume handler can be added twice (once when
  // enabled, once by Pause), and every one must go before this component does.
  int pauseHandlers_ = 0;
  int resumeHandlers_ = 0;
  platform::Ref<platform::InputAction> pauseListened_;
  platform::Ref<platform::InputAction> resumeListened_;
  bool deviceHandler_ = false;
};
