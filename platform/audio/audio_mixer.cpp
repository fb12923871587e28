/*
 * Stores three decibel levels and turns them into linear gains. Gain converts the master and one
 * group level separately and multiplies them, so silence in either one silences the source.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

float DecibelsToGain(float decibels) {
  // Negated so that NaN also gives 0. Otherwise 0 dB gives 1, -20 dB gives 0.1 and 20 dB gives 10.
  if (!(decibels > kSilentDecibels)) return 0.0f;
  return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

AudioMixer::AudioMixer(std::string name)
    : name_(std::move(name)),
      parameters_{
          {std::string(kMaster), 0.0f}, {std::string(kMusic), 0.0f}, {std::string(kSound), 0.0f}} {}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  for (auto& [name, level] : parameters_) {
    if (name != parameter) continue;
    // NaN keeps the old level, yet the call still returns true because the parameter exists.
    if (!std::isnan(decibels)) level = std::clamp(decibels, kSilentDecibels, kMaxDecibels);
    return true;
  }
  return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  for (const auto& [name, level] : parameters_) {
    if (name != parameter) continue;
    decibels = level;
    return true;
  }
  return false;
}

float AudioMixer::Level(std::string_view parameter) const {
  // An unknown name leaves this at 0 dB, which is a gain of 1.
  float level = 0;
  GetFloat(parameter, level);
  return level;
}

float AudioMixer::Gain(AudioCategory category) const {
  const float group = Level(category == AudioCategory::Music ? kMusic : kSound);
  return DecibelsToGain(Level(kMaster)) * DecibelsToGain(group);
}

}  // namespace platform
