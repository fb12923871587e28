#pragma once

#include <string>
#include <string_view>

// What the crash child writes in round n, shared with the test that checks it.
namespace crash_payload {

inline constexpr std::string_view kLastKey = "last";

inline std::string NumberKey(int n) {
  return "number_" + std::to_string(n);
}
inline std::string TextKey(int n) {
  return "text_" + std::to_string(n);
}
// Several pages long, so a torn write would show as a mix of rounds or a short text.
inline std::string Text(int n) {
  std::string text;
  // Appended piece by piece: `"<" + std::string` trips GCC 12's -Wrestrict false positive
  // at -O3.
  const std::string piece = std::string("<").append(std::to_string(n)).append(">");
  while (text.size() < 9000)
    text += piece;
  return text;
}

}  // namespace crash_payload
