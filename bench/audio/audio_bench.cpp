// The cost of one frame of sound (735 samples at 1/60 s) as playing sources add up, of
// reading a clip file, and of the settings manager's resolution list on a large display list.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/display/display.h"
#include "settings/game_settings_manager.h"

namespace {

// Each benchmark prepares its data before the timed loop, so setup is not measured. Mixing and WAV
// reading work on samples made in memory. The resolution benchmark instead reaches its local
// Display through static state in GameSettingsManager, which is set before the loop and cleared
// after it.
void BM_MixFrame(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  platform::AudioSystem audio(engine, "/nonexistent");
  audio.Clips().Add({"loop", std::vector<float>(platform::kAudioSampleRate, 0.1f)});
  for (int i = 0; i < state.range(0); ++i) {
    auto& source = engine.CreateObject("S").AddComponent<platform::AudioSource>();
    source.clip = "loop";
    // Looping keeps the sources playing for any iteration count; otherwise the clip would run out
    // after kAudioSampleRate / 735 frames and later iterations would mix less.
    source.loop = true;
    source.category = i % 2 ? platform::AudioCategory::Music : platform::AudioCategory::Sound;
    source.Play();
  }
  std::vector<float> frame(735);
  for (auto _ : state) {
    audio.Mix(frame);
    benchmark::DoNotOptimize(frame.data());
  }
  // Items are output samples, 735 per iteration whatever the source count, so the rate falls as
  // sources add up.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(frame.size()));
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32);

void BM_ReadWav(benchmark::State& state) {
  const std::vector<float> samples(platform::kAudioSampleRate * 4, 0.25f);
  const std::vector<std::uint8_t> bytes = platform::EncodeWav(samples);
  for (auto _ : state) {
    std::string why;
    auto clip = platform::ReadWav(bytes, why);
    benchmark::DoNotOptimize(clip);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_ReadWav);

void BM_ScreenResolutions(benchmark::State& state) {
  platform::Display display;
  std::vector<platform::Resolution> modes;
  // Gives 111 widths at four rates each, 444 modes; the first is 640 x 360 at 60.
  for (int w = 640; w <= 7680; w += 64) {
    for (int rate : {60, 75, 120, 144})
      modes.push_back({w, w * 9 / 16, rate});
  }
  display.SetSupportedResolutions(modes);
  display.SetScreenMode(state.range(0) ? platform::FullScreenMode::ExclusiveFullScreen
                                       : platform::FullScreenMode::Windowed);
  GameSettingsManager::SetPlatform({nullptr, &display, nullptr});
  for (auto _ : state) {
    auto texts = GameSettingsManager::ScreenResolutions();
    benchmark::DoNotOptimize(texts);
    benchmark::DoNotOptimize(GameSettingsManager::GetScreenResolutionIndex());
  }
  // The manager was handed a pointer to the local display, so it must be dropped before this
  // function returns.
  GameSettingsManager::SetPlatform({});
  state.counters["modes"] = static_cast<double>(modes.size());
}
BENCHMARK(BM_ScreenResolutions)->Arg(0)->Arg(1);

}  // namespace
