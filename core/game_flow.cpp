/*
 * Turns named input actions into switches of the global input state. Both components find their
 * actions through playerInput's asset and subscribe to performed; the handlers end in
 * S_GameState::SwitchActionMap, whose listeners apply the new state. Gamemanager keeps one
 * subscription that the first accepted press removes, while S_EscPause moves between Gameplay and
 * Pause and shifts its handlers with each move. Handlers are counted and tied to the action they
 * were added to, so that teardown can remove each of them.
 */
#include "core/game_flow.h"

#include "core/input_states.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/kits/feedback_player.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(Gamemanager, platform::Component, FB_StartGame, playerInput, OnStartGameEvent,
             SwitchToGameplayState, SwitchToUIState, Destroy)
DH_COMPONENT(S_EscPause, platform::Component, FB_OnPause, FB_OnResume, ControlsOverlay, playerInput,
             isPaused, Pause, Resume)

void Gamemanager::Start() {
  // Done before the lookup, so the level enters Gameplay even when the skip action is missing and
  // the function returns early.
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  platform::PlayerInput* input = playerInput.Get();
  platform::InputActionAsset* asset = input ? input->Actions() : nullptr;
  platform::InputActionMap* tutorial = asset ? asset->FindActionMap("Tutorial") : nullptr;
  platform::InputAction* skip = tutorial ? tutorial->FindAction("Skip") : nullptr;
  if (!skip) {
    platform::Log::Warning("Gamemanager: no \"Skip\" action in a \"Tutorial\" map", &GetObject());
    return;
  }
  // Kept so that Destroy removes the handler from this very action, whatever playerInput refers to
  // by then.
  skip_ = platform::Ref<platform::InputAction>(skip);
  skip->performed.Add(this, &Gamemanager::StartGame);
  subscribed_ = true;
}

void Gamemanager::StartGame(const platform::CallbackContext& context) {
  // Returning before Destroy leaves the handler in place, so a later press of another control
  // still starts the game.
  if (context.control && context.control->Path() == "<Keyboard>/escape") {
    platform::Log::Info("ESC key ignored for StartGame.");
    return;
  }
  // Unsubscribing comes first, so a further press cannot play the feedback again.
  Destroy();
  if (platform::FeedbackPlayer* feedback = FB_StartGame.Get()) feedback->PlayFeedbacks();
}

void Gamemanager::SwitchToGameplayState() {
  // The state changes before the event is raised, so its listeners already find Gameplay current.
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  OnStartGameEvent.Invoke();
}

void Gamemanager::SwitchToUIState() {
  S_GameState::SwitchActionMap(InputStates::UI);
}

void Gamemanager::Destroy() {
  // Makes repeated calls harmless: StartGame may have unsubscribed already when OnDestroy calls
  // this again.
  if (!subscribed_) return;
  subscribed_ = false;
  if (platform::InputAction* skip = skip_.Get())
    skip->performed.Remove(this, &Gamemanager::StartGame);
  skip_.Reset();
}

// Gives null when the player input, its asset or the action is missing. The result may be stored
// as it is, because adding a handler to a null action does nothing.
platform::InputAction* S_EscPause::Find(const char* name) const {
  platform::PlayerInput* input = playerInput.Get();
  platform::InputActionAsset* asset = input ? input->Actions() : nullptr;
  return asset ? asset->FindAction(name) : nullptr;
}

// Adds or removes exactly one handler and keeps the count in step. From OnEnable the count is 1,
// Pause brings it to 0 and Resume back to 1.
void S_EscPause::ListenPause(bool listen) {
  platform::InputAction* action = pauseGameAction.Get();
  if (listen) {
    if (!action) return;
    // Handlers stay on the action they were added to, even if the field is looked up anew.
    if (pauseListened_.Get() != action) {
      // Must finish before pauseListened_ is overwritten, since each nested call removes from the
      // old action. Every call lowers the count by one, so the loop ends.
      while (pauseHandlers_ > 0)
        ListenPause(false);
    }
    action->performed.Add(this, &S_EscPause::OnPauseGame);
    pauseListened_ = pauseGameAction;
    ++pauseHandlers_;
  } else if (pauseHandlers_ > 0) {
    // Uses the remembered action, as pauseGameAction may have been looked up again since. The
    // count drops even if that action is gone, otherwise the loops that wait for zero would never
    // end.
    if (platform::InputAction* listened = pauseListened_.Get()) {
      listened->performed.Remove(this, &S_EscPause::OnPauseGame);
    }
    --pauseHandlers_;
  }
}

// Works like ListenPause, but its count normally swings between 1 and 2: OnEnable adds one, Pause
// a second, and Resume takes one away.
void S_EscPause::ListenResume(bool listen) {
  platform::InputAction* action = resumeGameAction.Get();
  if (listen) {
    if (!action) return;
    if (resumeListened_.Get() != action) {
      while (resumeHandlers_ > 0)
        ListenResume(false);
    }
    action->performed.Add(this, &S_EscPause::OnResumeGame);
    resumeListened_ = resumeGameAction;
    ++resumeHandlers_;
  } else if (resumeHandlers_ > 0) {
    if (platform::InputAction* listened = resumeListened_.Get()) {
      listened->performed.Remove(this, &S_EscPause::OnResumeGame);
    }
    --resumeHandlers_;
  }
}

void S_EscPause::DropAllHandlers() {
  while (pauseHandlers_ > 0)
    ListenPause(false);
  while (resumeHandlers_ > 0)
    ListenResume(false);
}

// Listens to both actions whatever isPaused says; the guards in Pause and Resume ignore the press
// that does not fit.
void S_EscPause::OnEnable() {
  pauseGameAction = platform::Ref<platform::InputAction>(Find("Pause"));
  resumeGameAction = platform::Ref<platform::InputAction>(Find("ResumeGame"));
  ListenPause(true);
  ListenResume(true);
  if (auto* input = GetEngine().Service<platform::InputSystem>()) {
    input->deviceChange.Add(this, &S_EscPause::OnDeviceChange);
    // Records that the add took place, so OnDisable removes the device handler only if there is
    // one.
    deviceHandler_ = true;
  }
}

void S_EscPause::OnDisable() {
  DropAllHandlers();
  if (deviceHandler_) {
    deviceHandler_ = false;
    if (auto* input = GetEngine().Service<platform::InputSystem>()) {
      input->deviceChange.Remove(this, &S_EscPause::OnDeviceChange);
    }
  }
}

void S_EscPause::OnDestroy() {
  // Pause and Resume may have been called while disabled.
  DropAllHandlers();
}

void S_EscPause::Pause() {
  if (isPaused) return;
  // Set before the feedback and the state switch, so a nested call to Pause returns at once.
  isPaused = true;
  if (platform::FeedbackPlayer* feedback = FB_OnPause.Get()) feedback->PlayFeedbacks();
  S_GameState::SwitchActionMap(InputStates::Pause);
  // The field must be refreshed before ListenResume(true), which reads it to choose the action.
  resumeGameAction = platform::Ref<platform::InputAction>(Find("ResumeGame"));
  ListenPause(false);
  ListenResume(true);
}

void S_EscPause::Resume() {
  if (!isPaused) return;
  // Refusing here, before anything changes, keeps the game paused and the resume handlers in
  // place, so a later press can try again.
  if (platform::Object* overlay = ControlsOverlay.Get(); overlay && overlay->ActiveInHierarchy()) {
    return;
  }
  isPaused = false;
  if (platform::FeedbackPlayer* feedback = FB_OnResume.Get()) feedback->PlayFeedbacks();
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  pauseGameAction = platform::Ref<platform::InputAction>(Find("Pause"));
  ListenPause(true);
  ListenResume(false);
}

void S_EscPause::OnPauseGame(const platform::CallbackContext& /*context*/) {
  Pause();
}

void S_EscPause::OnResumeGame(const platform::CallbackContext& /*context*/) {
  Resume();
}

void S_EscPause::OnDeviceChange(platform::Device& /*device*/,
                                platform::InputDeviceChange /*change*/) {}
