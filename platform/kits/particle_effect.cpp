/*
 * Records plays without drawing: each play updates the component's own fields and the process-wide
 * totals, which are kept until ResetTotals.
 */
#include "platform/kits/particle_effect.h"

#include "platform/engine/engine.h"
#include "platform/engine/object.h"

namespace platform {

namespace {
std::int64_t totalPlays = 0;
Vec3 lastPlayOfAny{0};
}  // namespace

void ParticleEffect::Play() {
  // Leaving before the first write keeps the previous play's position and time intact.
  if (!GetObject().ActiveInHierarchy()) return;
  playing_ = true;
  ++playCount_;
  lastPosition_ = GetObject().Position();
  lastPlayTime_ = GetEngine().GetTime().time;
  ++totalPlays;
  lastPlayOfAny = lastPosition_;
}

std::int64_t ParticleEffect::TotalPlays() {
  return totalPlays;
}
Vec3 ParticleEffect::LastPlayPositionOfAny() {
  return lastPlayOfAny;
}

void ParticleEffect::ResetTotals() {
  totalPlays = 0;
  lastPlayOfAny = Vec3(0);
}

}  // namespace platform
