// Sound clip files as the game reads them: any bytes give a clip of finite samples within
// [-1, 1] or a refusal that says why, and the display staging text reads whole or not at all.

#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/display/display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const auto clip = platform::ReadWav(std::span(data, size), why);
  if (clip) {
    for (float s : clip->samples) {
      if (!std::isfinite(s) || s < -1.0f || s > 1.0f) std::abort();
    }
  } else if (why.empty()) {
    std::abort();
  }
  std::string specWhy;
  const auto spec = platform::ParseDisplaySpec(fuzz::Text(data, size), specWhy);
  if (spec ? spec->resolutions.empty() : specWhy.empty()) std::abort();
  return 0;
}
