#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine/engine.h"
#include "platform/engine/ref.h"

namespace platform {

class AudioSource;

// Where the mix goes: a sound device, a WAVE file.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // The next samples of the mix, mono at kAudioSampleRate.
  virtual void Write(std::span<const float> samples) = 0;
};

// The audio service (`engine.Service<AudioSystem>()`): the clips, the mixer, the audio
// listener's master volume and the playing sources. After each frame it mixes that frame's
// length of sound from every playing source (clip × source volume × mixer group gain ×
// listener volume) and hands it to its outputs; with none the sources still advance, so a
// headless run plays the same as a window run. Registers itself with the engine for as long
// as it lives; neither copied nor moved.
class AudioSystem final : public EngineSubsystem {
 public:
  AudioSystem(Engine& engine, std::filesystem::path clipDir);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  [[nodiscard]] AudioClips& Clips() { return clips_; }
  [[nodiscard]] AudioMixer& Mixer() { return mixer_; }
  [[nodiscard]] const AudioMixer& Mixer() const { return mixer_; }
  // The mixer of that name ("Main"), or null.
  [[nodiscard]] AudioMixer* FindMixer(std::string_view name) {
    return name == mixer_.Name() ? &mixer_ : nullptr;
  }

  // The audio listener's master volume, 0 to 1.
  [[nodiscard]] float ListenerVolume() const { return listenerVolume_; }
  // Clamped to 0..1; a value that is not a number is ignored.
  void SetListenerVolume(float volume);

  // Outputs are not owned.
  void AddOutput(AudioOutput* output);
  void RemoveOutput(AudioOutput* output);

  // The enabled sources, in the order they were enabled.
  [[nodiscard]] std::vector<AudioSource*> Sources() const;
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);

  // Mixes `count` samples into `out` (cleared first) and advances the sources.
  void Mix(std::span<float> out);
  void Render() override;

 private:
  Engine& engine_;
  AudioClips clips_;
  AudioMixer mixer_{"Main"};
  float listenerVolume_ = 1.0f;
  std::vector<AudioOutput*> outputs_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<AudioSource*> mixing_;  // Mix's copy of the live sources
  std::vector<float> buffer_;
  double pending_ = 0;  // samples owed by frames so far, minus those mixed
};

// Writes the mix to a 16-bit mono WAVE file as it comes, and completes the header when
// closed (or destroyed). A file that cannot be written logs an error once.
class WavFileOutput final : public AudioOutput {
 public:
  explicit WavFileOutput(std::filesystem::path path);
  ~WavFileOutput() override;
  WavFileOutput(const WavFileOutput&) = delete;
  WavFileOutput& operator=(const WavFileOutput&) = delete;

  void Write(std::span<const float> samples) override;
  // Whether every sample so far reached the file.
  bool Close();

 private:
  struct File;
  std::unique_ptr<File> file_;
};

// Plays the mix on the default sound device through SDL2's audio subsystem, which it starts
// itself. Open fails (and logs why) when there is no device; the game then plays silent.
class SdlAudioOutput final : public AudioOutput {
 public:
  SdlAudioOutput() = default;
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool Open();
  [[nodiscard]] bool IsOpen() const { return device_ != 0; }
  void Write(std::span<const float> samples) override;

 private:
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  std::vector<std::int16_t> pcm_;
};

}  // namespace platform
