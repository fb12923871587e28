/*
 * Aims through the centre of the screen: every frame it highlights the tagged object found there,
 * and on fire input it sets off the interactible objects that are hit. Awake finds the camera,
 * subscribes OnFire and sets the firing mode; OnFire runs FireNormal or FireBazooka and then
 * ShootFX. Shots aim a ray of their own, while ShootFX casts the member `ray` last set by the
 * highlight check.
 */
#include "world/interaction.h"

#include "core/save_keys.h"
#include "core/save_store.h"
#include "input/character_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/kits/particle_effect.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"

namespace {

constexpr std::string_view kInteractibleTag = "Interactible";
constexpr std::string_view kDogTag = "Dogo";

}  // namespace

bool S_Interact::IsbazookaActivated() const {
  const std::string key = save_keys::CheatActivatedKey(save_keys::kSteamCheatPrefix);
  const platform::PreferenceStore* store = GetEngine().Service<platform::PreferenceStore>();
  // Evaluated left to right: the stored value is loaded only when the service exists and has the
  // key, so a missing key simply means false. AllowBazookaMode can still rule the mode out.
  return store && store->HasKey(key) && SaveStore::Load<bool>(key) && AllowBazookaMode;
}

void S_Interact::Awake() {
  mainCamera = platform::Camera::Main(GetEngine());
  if (auto* input = charaInput.Get()) {
    input->fireInput.Add(this, &S_Interact::OnFire);
  } else {
    platform::Log::Warning("S_Interact: no character input to take fire from", &GetObject());
  }
  // Read once; a key stored later does not change the mode by itself.
  BazookaMode = IsbazookaActivated();
}

void S_Interact::OnDestroy() {
  // A subscription left behind would let the input call a destroyed component.
  if (auto* input = charaInput.Get()) input->fireInput.Remove(this, &S_Interact::OnFire);
}

void S_Interact::Update() {
  CheckForHighlightableObject();
}

platform::PhysicsWorld* S_Interact::Physics() const {
  return GetEngine().Service<platform::PhysicsWorld>();
}

// `out` is written only when the result is true.
bool S_Interact::AimRay(platform::Ray& out) {
  const platform::Camera* camera = mainCamera.Get();
  if (!camera) return false;
  // The centre pixel, halved in integers first: on a 1081-pixel screen the column is 540.
  const platform::Vec2 centre(static_cast<float>(camera->PixelWidth() / 2),
                              static_cast<float>(camera->PixelHeight() / 2));
  out = camera->ScreenPointToRay(centre);
  return true;
}

void S_Interact::CheckForHighlightableObject() {
  platform::PhysicsWorld* physics = Physics();
  if (!AimRay(ray) || !physics) return;
  const auto hit = physics->Raycast(ray);
  if (!hit) return;  // the sky: whatever is highlighted stays so

  if (hit->collider->GetObject().CompareTag(kInteractibleTag)) {
    auto* target = highlightTarget.Get();
    // Nothing is highlighted yet, or the highlighted object is gone: take the effect of the object
    // just hit.
    if (!target) {
      target = hit->collider->GetComponent<platform::HighlightEffect>();
      highlightTarget = target;
      if (!target) return;
    }
    if (&target->GetObject() != hit->object) {
      // Switched off before the reference is replaced; afterwards nothing here would remember the
      // old effect and it would stay lit. If the new object has no effect, highlightTarget ends up
      // empty.
      target->SetHighlighted(false);
      target = hit->collider->GetComponent<platform::HighlightEffect>();
      highlightTarget = target;
      if (!target) return;
    }
    target->SetHighlighted(true);
    return;
  }
  // The ray met an object without the tag, so the highlight ends.
  if (auto* target = highlightTarget.Get()) {
    target->SetHighlighted(false);
    highlightTarget.Reset();
  }
}

void S_Interact::OnFire() {
  if (BazookaMode) {
    FireBazooka();
  } else {
    FireNormal();
  }
  // Runs after the shot, so its ray meets the world as the reactions left it.
  ShootFX();
}

void S_Interact::FireNormal() {
  platform::PhysicsWorld* physics = Physics();
  platform::Ray fireRay;
  if (!physics || !AimRay(fireRay)) return;
  const auto hit = physics->Raycast(fireRay, kFireDistance);
  if (!hit) return;
  // Found by component, not by tag: an object without the highlight tag can still react.
  if (auto* interactible = hit->collider->GetComponent<S_Interactible>()) {
    interactible->OnInteract();
  }
}

void S_Interact::FireBazooka() {
  platform::PhysicsWorld* physics = Physics();
  platform::Ray fireRay;
  if (!physics || !AimRay(fireRay)) return;
  const auto hit = physics->Raycast(fireRay, kFireDistance);
  if (!hit) return;
  // A hit on the dog skips only the effect; the blast below still reaches what is around it.
  if (!hit->object->CompareTag(kDogTag)) PlayBazookaHitEffect(hit->point);

  // Reactions may switch colliders off while we walk the list; hold handles, not pointers.
  std::vector<platform::Ref<platform::Collider>> touched;
  for (platform::Collider* collider : physics->OverlapSphere(hit->point, kBazookaRadius)) {
    touched.emplace_back(collider);
  }
  for (const auto& ref : touched) {
    const platform::Collider* collider = ref.Get();
    if (!collider) continue;
    // One call for each collider in the list: an object with two colliders there gets OnInteract
    // twice.
    if (auto* interactible = collider->GetComponent<S_Interactible>()) interactible->OnInteract();
  }
}

// False only when the ray meets the dog, which keeps the fire feedback silent. True does not mean
// that a feedback was assigned.
bool S_Interact::ShootFX() {
  if (platform::PhysicsWorld* physics = Physics()) {
    const auto hit = physics->Raycast(ray);
    if (hit && hit->object->CompareTag(kDogTag)) return false;
  }
  if (platform::FeedbackPlayer* feedback = FB_OnFire.Get()) feedback->PlayFeedbacks();
  return true;
}

void S_Interact::PlayBazookaHitEffect(const platform::Vec3& position) {
  platform::FeedbackPlayer* feedback = FB_OnBazookaFire.Get();
  platform::ParticleEffect* effect = BazookaHitEffect.Get();
  if (!feedback || !effect) return;
  // Moved before it plays, so the effect starts at the point of impact.
  effect->GetObject().SetPosition(position);
  effect->Play();
  feedback->PlayFeedbacks();
}

DH_COMPONENT(S_Interactible, platform::Component, FB_OnInteracted, OnlyOnce, didOnce, OnInteract,
             CheckForHighlightTrigger)
DH_COMPONENT(S_Interact, platform::Component, charaInput, mainCamera, FB_OnFire, AllowBazookaMode,
             BazookaMode, BazookaHitEffect, FB_OnBazookaFire, highlightTarget, IsbazookaActivated,
             CheckForHighlightableObject, OnFire, FireNormal, FireBazooka, ShootFX,
             PlayBazookaHitEffect)
