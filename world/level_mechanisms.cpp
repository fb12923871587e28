/*
 * Turns physics contacts into trampoline jumps and level events, and counts hits down to a death
 * event. Both contact handlers of the trigger area filter by mode and tag first, then share Count,
 * so a rejected touch leaves its state alone.
 */
#include "world/level_mechanisms.h"

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/kits/walker_controller.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"

void S_InteractWithTrampoline::OnTriggerEnter(platform::Collider& other) {
  const S_Trampoline* trampoline = other.GetObject().GetComponent<S_Trampoline>();
  if (!trampoline) return;
  platform::Log::Info("Trampoline Detected");
  if (platform::WalkerController* walker = controller.Get())
    walker->TrampolineStart(trampoline->Force);
}

void S_TriggerArea::OnCollisionEnter(const platform::Collision& collision) {
  if (didOnce || collisionType == CollisionType::Trigger) return;
  if (!collision.object || !collision.object->CompareTag(colliderTag)) return;
  Count();
}

void S_TriggerArea::OnTriggerEnter(platform::Collider& other) {
  if (didOnce || collisionType == CollisionType::Collision) return;
  if (!other.GetObject().CompareTag(colliderTag)) return;
  Count();
}

void S_TriggerArea::Count() {
  // With CountDown at 2, the first two touches only lower it and the third raises the event. It
  // then stays at 0, so later touches raise the event again unless onlyonce is set.
  if (CountDown > 0) {
    --CountDown;
    return;
  }
  OnTriggered.Invoke();
  if (onlyonce) didOnce = true;
}

void S_HP::Hit() {
  if (dead) return;
  OnHit.Invoke();
  // hp - 1 > 0, written so that no scene value can overflow the subtraction.
  if (hp > 1) {
    --hp;
    return;
  }
  // Reached with hp at 1 or lower, so a scene value of 0 or below dies on its first hit.
  hp = 0;
  OnDead.Invoke();
  dead = true;
}

DH_COMPONENT(S_Trampoline, platform::Component, Force)
DH_COMPONENT(S_InteractWithTrampoline, platform::Component, controller)
DH_ENUM(CollisionType, Collision, Trigger)
DH_COMPONENT(S_TriggerArea, platform::Component, colliderTag, collisionType, OnTriggered, onlyonce,
             didOnce, CountDown)
DH_COMPONENT(S_HP, platform::Component, hp, OnHit, OnDead, dead, Hit)
