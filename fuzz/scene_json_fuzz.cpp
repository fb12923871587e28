// The scene files' JSON reader: any text either parses into a tree that can be walked whole,
// or gives an error message.

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/scene/scene_json.h"

namespace {

std::size_t Walk(const platform::scene_detail::JsonValue& value, int depth) {
  std::size_t seen = 1;
  if (depth > 200) return seen;
  if (value.IsArray()) {
    for (const auto& element : value.ArrayElements())
      seen += Walk(element, depth + 1);
  } else if (value.IsObject()) {
    for (const auto& [key, member] : value.ObjectMembers())
      seen += key.size() + Walk(member, depth + 1);
  }
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::scene_detail::JsonTree tree;
  std::string error;
  if (tree.Parse(fuzz::Text(data, size), error)) {
    (void)Walk(tree.Root(), 0);
    (void)tree.RepeatedKeys();
  } else if (error.empty()) {
    __builtin_trap();  // a refused text always says why
  }
  return 0;
}
