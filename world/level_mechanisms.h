#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"

namespace platform {
class WalkerController;
}  // namespace platform

// A pad that launches the player upwards.
class S_Trampoline : public platform::Component {
 public:
  float Force = 10.0f;  // upward speed given to the player, world units per second
};

// On the player: a trigger contact with a trampoline pad starts the walker controller's
// trampoline jump with the pad's Force.
class S_InteractWithTrampoline : public platform::Component {
 public:
  platform::Ref<platform::WalkerController> controller;

  void OnTriggerEnter(platform::Collider& other) override;
};

enum class CollisionType : std::int32_t {
  Collision = 0,  // solid contacts count
  Trigger = 1,    // entries into a trigger volume count
};

// Raises OnTriggered when an object tagged `colliderTag` touches this one the chosen way,
// after `CountDown` such touches have been ignored; at most once with `onlyonce`.
// Touches by objects with another tag change nothing, not even the count-down.
class S_TriggerArea : public platform::Component {
 public:
  std::string colliderTag;
  CollisionType collisionType = CollisionType::Collision;
  platform::LevelEvent<> OnTriggered;
  bool onlyonce = false;
  bool didOnce = false;
  std::int32_t CountDown = 0;

  void OnCollisionEnter(const platform::Collision& collision) override;
  void OnTriggerEnter(platform::Collider& other) override;

 private:
  void Count();
};

// A hit counter: OnHit for every accepted hit (listeners still see the old `hp`), OnDead
// once when the hits run out; a dead counter ignores hits.
class S_HP : public platform::Component {
 public:
  std::int32_t hp = 0;
  platform::LevelEvent<> OnHit;
  platform::LevelEvent<> OnDead;
  bool dead = false;

  void Hit();
};
