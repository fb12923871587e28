// Option values of `duckhouse play` as the command line reads them: --frames, --screen,
// --local-time and --screenshot. The first byte picks the reader, the rest is the value. Each
// reader either gives a value in its range that reads back the same, or nothing with a
// reason where the reader gives one.

#include <string>

#include "fuzz/fuzz_support.h"
#include "game/runner.h"
#include "platform/engine/local_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view value = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 4) {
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
    case 3: {
      duckhouse::ScreenshotRequest shot;
      const std::string why = duckhouse::ParseScreenshotSpec(std::string(value), shot);
      if (!why.empty()) break;
      if (shot.frame < 1 || shot.frame > duckhouse::kMaxFrames) __builtin_trap();
      if (shot.file.extension() != ".png" || shot.file.filename().empty()) __builtin_trap();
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
