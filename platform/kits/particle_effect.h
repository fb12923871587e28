#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

// A particle effect on its own scene object: code moves the object and plays it. Headless
// it draws nothing; it counts its plays and remembers where it last played.
class ParticleEffect final : public Component {
 public:
  // Plays from the object's current position (an inactive object plays nothing).
  void Play();
  void Stop() { playing_ = false; }
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  [[nodiscard]] int PlayCount() const { return playCount_; }
  [[nodiscard]] Vec3 LastPlayPosition() const { return lastPosition_; }
  // Game time of the latest play (negative before the first); a burst is drawn from then.
  [[nodiscard]] double LastPlayTime() const { return lastPlayTime_; }

  // Plays of every particle effect in this process (the run report reads them).
  [[nodiscard]] static std::int64_t TotalPlays();
  [[nodiscard]] static Vec3 LastPlayPositionOfAny();
  static void ResetTotals();

 private:
  bool playing_ = false;
  int playCount_ = 0;
  Vec3 lastPosition_{0};
  double lastPlayTime_ = -1;
};

}  // namespace platform
