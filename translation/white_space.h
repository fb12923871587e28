#pragma once

#include <string_view>

namespace translation {

// White space as the translation engine trims it: the ASCII white-space characters and the
// Unicode space separators, line and paragraph separators, U+0085 and U+00A0, read from
// UTF-8 text.

// The number of bytes of white space at the start (`fromEnd` false) or the end of `text`.
std::size_t WhiteSpaceBytes(std::string_view text, bool fromEnd);
// `text` without white space at either end.
std::string_view Trim(std::string_view text);
// Empty or made only of white space.
bool IsBlank(std::string_view text);

}  // namespace translation
