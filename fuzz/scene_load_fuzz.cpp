// A scene file as the loader reads it: parsed and validated against the registered types (the
// game's own, linked whole). Templates the text names come from the real data folder.

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/scene/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::SceneLoader loader(DH_DATA_DIR);
  std::vector<std::string> errors;
  platform::ObjectBuilder build = loader.PrepareText("fuzz.json", fuzz::Text(data, size), errors);
  if (!build && errors.empty()) __builtin_trap();  // a refused scene always says why
  if (build && !errors.empty()) __builtin_trap();  // and a sound one has no errors
  return 0;
}
