// Option values of `duckhouse play` as the command line reads them: --frames, --screen and
// --local-time. The first byte picks the reader, the rest is the value. Each reader either
// gives a value in its range that reads back the same, or nothing (and --frames says why).

#include <string>

#include "fuzz/fuzz_support.h"
#include "game/runner.h"
#include "platform/engine/local_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view value = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      std::string why;
      const auto frames = duckhouse::ParseFrameCount(value, why);
      if (!frames && why.empty()) __builtin_trap();
      if (frames && *frames > duckhouse::kMaxFrames) __builtin_trap();
      if (frames && value.find_first_not_of("0123456789") != std::string_view::npos)
        __builtin_trap();
      break;
    }
    case 1: {
      const auto screen = duckhouse::ParseScreenSize(value);
      if (!screen) break;
      const auto [w, h] = *screen;
      if (w < 1 || h < 1 || w > duckhouse::kMaxScreenSide || h > duckhouse::kMaxScreenSide)
        __builtin_trap();
      break;
    }
    default: {
      const auto time = platform::LocalDateTime::Parse(value);
      if (!time) break;
      // A date read is one that exists: it prints as the text given and survives a trip
      // through seconds.
      if (time->ToString() != value) __builtin_trap();
      if (platform::LocalDateTime::FromSeconds(time->ToSeconds()) != *time) __builtin_trap();
      break;
    }
  }
  return 0;
}
