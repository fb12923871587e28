#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every clip is played, and the mix is made, at this rate in one channel.
inline constexpr int kAudioSampleRate = 44100;

// A sound in memory: mono samples in [-1, 1] at kAudioSampleRate.
struct AudioClip {
  std::string name;
  std::vector<float> samples;
  [[nodiscard]] double Length() const {
    return static_cast<double>(samples.size()) / kAudioSampleRate;
  }
};

// Reads a RIFF WAVE file held in `bytes`: PCM of 8, 16 or 24 bits or 32-bit float, one or
// two channels (mixed down to one), any rate from 1000 to 192000 Hz (resampled linearly).
// Nothing, with `why` saying what is wrong, for anything else; never reads past the data.
[[nodiscard]] std::optional<AudioClip> ReadWav(std::span<const std::uint8_t> bytes,
                                               std::string& why);

// 16-bit mono PCM WAVE bytes of `samples` (clipped to [-1, 1]) at kAudioSampleRate.
[[nodiscard]] std::vector<std::uint8_t> EncodeWav(std::span<const float> samples);

// The clips of the data folder's audio/ by name ("shot" is audio/shot.wav), loaded on first
// use and kept. A clip that is missing or unreadable logs one error and stays missing.
class AudioClips {
 public:
  explicit AudioClips(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // The clip, or null. Names are plain file names without folders or extension.
  [[nodiscard]] const AudioClip* Find(std::string_view name);
  // Adds or replaces a clip made in memory (tests, generated sounds).
  void Add(AudioClip clip);

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;  // null: failed
};

}  // namespace platform
