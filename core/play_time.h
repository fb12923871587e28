#pragma once

#include <string>
#include <string_view>

// A play time in seconds as "MM:SS": minutes = floor(seconds / 60) held to 0..99, seconds =
// floor of the remainder of seconds / 60 (signed like the time) held to 0..59. From 100
// minutes on the minutes stay at 99 while the seconds keep cycling; a negative time reads
// "00:00", and so does a time that is not a number.
std::string FormatPlayTime(float seconds);

// A float in its default text form: the shortest decimal text that reads back the same,
// with no decimal point for a whole value ("37", "12.5").
std::string FloatText(float value);

// A stored time in seconds read through SaveStore (a float key): `fallback` when the key
// holds no float or a value that is not a finite number (logged), since an infinite or
// undefined time would stop the chronometer and the best-time rule for good.
float LoadStoredTime(std::string_view key, float fallback);
