/*
 * Queues the mix on an SDL audio device as 16-bit mono samples. Open starts the subsystem and the
 * device, and can be called again after a failure; until it succeeds, Write drops what it is
 * given. The destructor closes the device before it gives up the subsystem.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"

namespace platform {
namespace {

// More queued sound than this means the loop runs ahead of the device: the excess is
// dropped rather than heard late.
constexpr Uint32 kMaxQueuedBytes = kAudioSampleRate / 4 * sizeof(std::int16_t);

}  // namespace

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::Open() {
  if (device_ != 0) return true;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("No audio device (") + SDL_GetError() + "); the game plays silent");
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread
  SDL_AudioSpec have{};
  // The last argument allows no changes to the format, so SDL converts if the hardware differs and
  // Write can rely on the one requested.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Warning(std::string("No audio device (") + SDL_GetError() + "); the game plays silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  // SDL opens devices paused; without this the queue would only grow.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Write(std::span<const float> samples) {
  if (device_ == 0) return;
  // The whole backlog goes, not just the part over the limit, and playback continues from the new
  // block.
  if (SDL_GetQueuedAudioSize(device_) > kMaxQueuedBytes) SDL_ClearQueuedAudio(device_);
  pcm_.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Summed sources can exceed 1, which would not fit 16 bits: 1.5 is held to 1 and becomes
    // 32767, and a value that is not finite becomes silence.
    const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
    pcm_[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  }
  SDL_QueueAudio(device_, pcm_.data(), static_cast<Uint32>(pcm_.size() * sizeof(std::int16_t)));
}

}  // namespace platform
