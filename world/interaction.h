#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/kits/feedback_player.h"
#include "platform/kits/highlight_effect.h"

namespace platform {
class Camera;
class ParticleEffect;
class PhysicsWorld;
}  // namespace platform

class CharacterKeyboardInput_InputSystem;

// The base of everything that reacts to the player's shot: plays a feedback and can be
// limited to reacting once. Derived reactions (ducks, password buttons) call this one first
// and run their own step also when this one did nothing.
//
// Defined here in full: the duck registry builds on it without depending on the rest of
// the interaction code.
class S_Interactible : public platform::Component {
 public:
  platform::Ref<platform::FeedbackPlayer> FB_OnInteracted;
  bool OnlyOnce = false;
  bool didOnce = false;

  virtual void OnInteract() {
    if (didOnce) return;
    if (OnlyOnce) {
      didOnce = true;
      CheckForHighlightTrigger();
    }
    if (platform::FeedbackPlayer* feedback = FB_OnInteracted.Get()) feedback->PlayFeedbacks();
  }

  // Disables this object's own highlight effect component, when it has one, so the object
  // no longer glows under the aim.
  void CheckForHighlightTrigger() {
    if (auto* highlight = GetComponent<platform::HighlightEffect>()) highlight->SetEnabled(false);
  }
};

// The player's aim and fire, beside the first-person camera. Each frame it highlights the
// "Interactible" object under the screen centre; each raise of the character input's
// fireInput interacts with what the aim hits (in bazooka mode: with everything within 2
// units of the hit point) and plays the shot feedback, except at the dog ("Dogo").
class S_Interact : public platform::Component {
 public:
  static constexpr float kFireDistance = 1000.0f;
  static constexpr float kBazookaRadius = 2.0f;

  platform::Ref<CharacterKeyboardInput_InputSystem> charaInput;
  platform::Ref<platform::Camera> mainCamera;  // the main camera, taken when created
  platform::Ray ray;                           // the aim ray of the latest frame
  platform::Ref<platform::FeedbackPlayer> FB_OnFire;
  bool AllowBazookaMode = false;
  bool BazookaMode = false;  // decided once, when created
  platform::Ref<platform::ParticleEffect> BazookaHitEffect;
  platform::Ref<platform::FeedbackPlayer> FB_OnBazookaFire;
  platform::Ref<platform::HighlightEffect> highlightTarget;

  // "STEAM_Activated" is stored, loads as true, and this player may use the bazooka.
  [[nodiscard]] bool IsbazookaActivated() const;
  void CheckForHighlightableObject();
  void OnFire();
  void FireNormal();
  void FireBazooka();
  // Plays FB_OnFire unless the latest aim ray rests on the dog; false for the dog.
  bool ShootFX();
  void PlayBazookaHitEffect(const platform::Vec3& position);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The ray through the screen centre; false without a camera.
  bool AimRay(platform::Ray& out);
  [[nodiscard]] platform::PhysicsWorld* Physics() const;
};
