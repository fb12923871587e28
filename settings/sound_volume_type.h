#pragma once

#include <cstdint>

// The sound categories the settings keep one volume for.
enum class SoundVolumeType : std::int32_t {
  Main = 0,
  Music = 1,
  GUI = 2,
  Effects = 3,
  Voice = 4,
  Ambient = 5,
  Other1 = 6,
  Other2 = 7,
  Other3 = 8,
  Other4 = 9,
  Other5 = 10,
};

// The number of names in SoundVolumeType.
inline constexpr int kSoundVolumeTypeCount = 11;
