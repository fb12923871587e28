/*
 * Turns frame time into blocks of mixed samples and streams them to the outputs. Render works out
 * how many whole samples are due, Mix has the live sources add themselves to one buffer, and the
 * outputs then receive that buffer in the order they were added. WavFileOutput starts with a
 * header for zero samples, appends data as it arrives and goes back to fill in two sizes on Close.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"

namespace platform {

AudioSystem::AudioSystem(Engine& engine, std::filesystem::path clipDir)
    : engine_(engine), clips_(std::move(clipDir)) {
  engine_.SetService<AudioSystem>(this);
  engine_.AddSubsystem(this);
}

// Takes back both pointers the constructor gave the engine, which therefore has to outlive this
// object.
AudioSystem::~AudioSystem() {
  engine_.RemoveSubsystem(this);
  engine_.SetService<AudioSystem>(nullptr);
}

void AudioSystem::SetListenerVolume(float volume) {
  if (std::isnan(volume)) return;
  listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSystem::AddOutput(AudioOutput* output) {
  if (output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end())
    outputs_.push_back(output);
}

void AudioSystem::RemoveOutput(AudioOutput* output) {
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
}

std::vector<AudioSource*> AudioSystem::Sources() const {
  std::vector<AudioSource*> out;
  for (const auto& ref : sources_) {
    // Between mixes the list can still hold refs to destroyed sources, so null ones are skipped
    // here.
    if (AudioSource* s = ref.Get()) out.push_back(s);
  }
  return out;
}

void AudioSystem::Register(AudioSource& source) {
  const Ref<AudioSource> ref(&source);
  // A source listed twice would be mixed twice in each block, sounding louder and advancing at
  // double speed.
  if (std::find(sources_.begin(), sources_.end(), ref) == sources_.end()) sources_.push_back(ref);
}

void AudioSystem::Unregister(AudioSource& source) {
  const Ref<AudioSource> ref(&source);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), ref), sources_.end());
}

void AudioSystem::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  // Sources gone without unregistering (destroyed with their scene) drop out here.
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
  // A copy, kept from call to call so mixing allocates nothing: a source may come or go
  // while another mixes.
  mixing_.clear();
  for (const auto& ref : sources_) {
    if (AudioSource* s = ref.Get()) mixing_.push_back(s);
  }
  for (AudioSource* source : mixing_)
    source->MixInto(out.data(), out.size(), mixer_.Gain(source->category) * listenerVolume_);
}

void AudioSystem::Render() {
  // The fraction left over is carried to the next frame, so rounding never drifts from game time:
  // at 800.4 samples a frame, three frames mix 800, 800 and 801 and leave 0.2.
  pending_ += engine_.GetTime().deltaTime * kAudioSampleRate;
  const double whole = std::floor(pending_);
  if (whole < 1) return;
  pending_ -= whole;
  buffer_.resize(static_cast<std::size_t>(whole));
  Mix(buffer_);
  for (AudioOutput* output : outputs_)
    output->Write(buffer_);
}

// The file and the count of samples written to it.
struct WavFileOutput::File {
  std::filesystem::path path;
  std::FILE* handle = nullptr;
  std::uint64_t samples = 0;
  bool failed = false;
  bool reported = false;  // the failure has been logged
};

WavFileOutput::WavFileOutput(std::filesystem::path path) : file_(std::make_unique<File>()) {
  file_->path = std::move(path);
  file_->handle = std::fopen(file_->path.c_str(), "wb");
  if (!file_->handle) {
    // With no handle, Write does nothing and Close returns false; marking the failure as reported
    // keeps it to this one log line.
    file_->failed = file_->reported = true;
    Log::Error("Cannot write the audio file " + file_->path.string());
    return;
  }
  // The header with no samples yet; Close fills in the sizes.
  const std::vector<std::uint8_t> header = EncodeWav({});
  // Only the failure is marked here, not the report, so Close is the one to log it.
  if (std::fwrite(header.data(), 1, header.size(), file_->handle) != header.size())
    file_->failed = true;
}

WavFileOutput::~WavFileOutput() {
  Close();
}

void WavFileOutput::Write(std::span<const float> samples) {
  if (!file_->handle || file_->failed) return;
  std::vector<std::uint8_t> bytes = EncodeWav(samples);
  // EncodeWav puts a 44-byte header before the samples. The file already has its header, so only
  // the bytes after it are appended.
  const std::size_t n = bytes.size() - 44;
  if (std::fwrite(bytes.data() + 44, 1, n, file_->handle) != n) {
    file_->failed = file_->reported = true;
    Log::Error("Cannot write the audio file " + file_->path.string());
    return;
  }
  file_->samples += samples.size();
}

bool WavFileOutput::Close() {
  // A second call, such as the destructor's after an explicit Close, ends here with the same
  // result as the first.
  if (!file_->handle) return !file_->failed;
  // Sizes of a file too long for a WAVE header are left at their largest.
  const std::uint64_t data = std::min<std::uint64_t>(file_->samples * 2, 0xFFFFFFFFull - 36);
  // Overwrites four bytes at offset `at`, lowest byte first as WAVE files need on any machine.
  auto put = [&](long at, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 24)};
    if (std::fseek(file_->handle, at, SEEK_SET) != 0 || std::fwrite(b, 1, 4, file_->handle) != 4)
      file_->failed = true;
  };
  // The RIFF size counts everything after its own field, 36 header bytes plus the data: 1000
  // samples make 2000 data bytes and a size of 2036. The cap on `data` keeps this sum within 32
  // bits.
  put(4, static_cast<std::uint32_t>(36 + data));
  put(40, static_cast<std::uint32_t>(data));
  // Closing flushes what stdio still buffers, so a full disk may show up only now.
  if (std::fclose(file_->handle) != 0) file_->failed = true;
  file_->handle = nullptr;
  if (file_->failed && !file_->reported) {
    file_->reported = true;
    Log::Error("Cannot write the audio file " + file_->path.string());
  }
  return !file_->failed;
}

}  // namespace platform
