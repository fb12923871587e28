#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The mixer group an audio source plays through.
enum class AudioCategory : std::int32_t { Sound = 0, Music = 1 };

// The quietest level a mixer parameter takes; at or below it a group is silent.
inline constexpr float kSilentDecibels = -80.0f;
inline constexpr float kMaxDecibels = 20.0f;

// Linear gain of a level in decibels: 10^(dB/20), exactly 0 at or below kSilentDecibels.
[[nodiscard]] float DecibelsToGain(float decibels);

// An audio mixer: a master group with a music and a sound group below it, each with an
// exposed decibel parameter ("MasterVolume", "MusicVolume", "SoundVolume", 0 dB at first).
// A source's gain is its group's gain times the master's.
class AudioMixer {
 public:
  static constexpr std::string_view kMaster = "MasterVolume";
  static constexpr std::string_view kMusic = "MusicVolume";
  static constexpr std::string_view kSound = "SoundVolume";

  explicit AudioMixer(std::string name);

  [[nodiscard]] const std::string& Name() const { return name_; }
  // Sets an exposed parameter, clamped to [kSilentDecibels, kMaxDecibels] (a value that is
  // not a number is ignored); false when there is no parameter of that name.
  bool SetFloat(std::string_view parameter, float decibels);
  // The parameter's level; false when there is none of that name.
  bool GetFloat(std::string_view parameter, float& decibels) const;
  // Every exposed parameter with its level, in a fixed order.
  [[nodiscard]] const std::vector<std::pair<std::string, float>>& Parameters() const {
    return parameters_;
  }
  // The linear gain of a source of `category`.
  [[nodiscard]] float Gain(AudioCategory category) const;

 private:
  [[nodiscard]] float Level(std::string_view parameter) const;

  std::string name_;
  std::vector<std::pair<std::string, float>> parameters_;
};

}  // namespace platform
