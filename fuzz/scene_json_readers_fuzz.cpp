// The scene files' two JSON readers side by side: our own and nlohmann-json's must take the
// same texts and leave the same tree, and JsonTree::Parse must report nlohmann-json's message
// for a text they refuse.

#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_json_outline.h"

namespace {

[[noreturn]] void Differ(const char* what, std::string_view detail) {
  std::fprintf(stderr, "JSON readers differ: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::scene_detail::JsonTree;
  using platform::scene_detail::Outline;
  const std::string_view text = fuzz::Text(data, size);
  JsonTree own;
  JsonTree library;
  std::string error;
  const bool ownTakes = own.ParseOwn(text);
  const bool libraryTakes = library.ParseWithLibrary(text, error);
  if (ownTakes != libraryTakes) {
    Differ(ownTakes ? "only ours takes the text" : "only nlohmann-json takes the text", error);
  }
  JsonTree both;
  std::string reported;
  if (both.Parse(text, reported) != libraryTakes) Differ("Parse disagrees", reported);
  if (!libraryTakes) {
    if (reported != error) Differ("Parse reports another message", reported);
    return 0;
  }
  const std::string expected = Outline(library);
  if (Outline(own) != expected) Differ("the trees differ", Outline(own) + "\n" + expected);
  if (Outline(both) != expected) Differ("Parse leaves another tree", Outline(both));
  return 0;
}
