#pragma once

#include <cstddef>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/engine/component.h"

namespace platform {

struct AudioClip;
class AudioSystem;

// Plays one clip of the data folder's audio/ (by name) through the mixer group of its
// category, at `volume` (0 to 1), once or looping. Plays on enable when `playOnAwake`;
// disabling stops it. Without an AudioSystem service it plays nothing.
class AudioSource final : public Component {
 public:
  std::string clip;
  bool loop = false;
  bool playOnAwake = false;
  AudioCategory category = AudioCategory::Sound;

  [[nodiscard]] float Volume() const { return volume_; }
  // Clamped to 0..1; a value that is not a number is ignored.
  void SetVolume(float volume);

  // Starts the clip from its beginning; a missing clip plays nothing.
  void Play();
  void Stop();
  [[nodiscard]] bool IsPlaying() const { return playing_; }

  void OnEnable() override;
  void OnDisable() override;

  // Adds this source's next `count` samples, scaled by `gain`, to `mix`; ends a clip that
  // does not loop. Called by the AudioSystem.
  void MixInto(float* mix, std::size_t count, float gain);

 private:
  [[nodiscard]] AudioSystem* System() const;

  float volume_ = 1.0f;
  bool playing_ = false;
  bool registered_ = false;
  const AudioClip* clip_ = nullptr;
  std::size_t position_ = 0;
};

}  // namespace platform
