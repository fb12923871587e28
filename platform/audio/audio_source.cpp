/*
 * Resolves a component's clip name to samples and adds them to a shared mix. Enabling registers
 * the source with the AudioSystem, Play looks the clip up and rewinds, and MixInto moves the
 * position forward block by block until Stop or the clip's end.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/reflect/registration.h"

DH_ENUM(platform::AudioCategory, Sound, Music)
DH_COMPONENT(platform::AudioSource, platform::Component, clip, loop, playOnAwake, category,
             (volume, Volume, SetVolume), Play, Stop)

namespace platform {

AudioSystem* AudioSource::System() const {
  return GetEngine().Service<AudioSystem>();
}

void AudioSource::SetVolume(float volume) {
  if (std::isnan(volume)) return;
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::OnEnable() {
  if (AudioSystem* system = System()) {
    system->Register(*this);
    registered_ = true;
  }
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (registered_) {
    if (AudioSystem* system = System()) system->Unregister(*this);
    registered_ = false;
  }
}

void AudioSource::Play() {
  AudioSystem* system = System();
  clip_ = system && !clip.empty() ? system->Clips().Find(clip) : nullptr;
  position_ = 0;
  // MixInto relies on the check for samples: a looping clip of length 0 would give runs of 0 and
  // never fill the block.
  playing_ = clip_ != nullptr && !clip_->samples.empty() && IsActiveAndEnabled();
}

void AudioSource::Stop() {
  playing_ = false;
  position_ = 0;
}

void AudioSource::MixInto(float* mix, std::size_t count, float gain) {
  if (!playing_ || !clip_) return;
  const std::vector<float>& samples = clip_->samples;
  const float g = gain * volume_;
  std::size_t i = 0;
  // Each pass runs to the end of the block or of the clip, whichever is nearer: a looping clip of
  // 4 samples fills a block of 10 with runs of 4, 4 and 2, leaving the position at 2.
  while (i < count) {
    if (position_ >= samples.size()) {
      if (!loop) {
        Stop();
        return;
      }
      position_ = 0;
    }
    const std::size_t run = std::min(count - i, samples.size() - position_);
    // Silence skips only the adding; the position still advances, so a muted source keeps its
    // place in time.
    if (g != 0.0f) {
      for (std::size_t k = 0; k < run; ++k)
        mix[i + k] += samples[position_ + k] * g;
    }
    i += run;
    position_ += run;
  }
  if (position_ >= samples.size() && !loop) Stop();
}

}  // namespace platform
