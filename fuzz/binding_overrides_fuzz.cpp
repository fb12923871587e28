// Stored binding overrides over the shipped action asset: any text applies (wholly or entry
// by entry) or changes nothing, and what applied can be saved and read back.
//
// The shipped asset is read once; each input gets a fresh copy of it (CopyFor), as every user
// of an asset does, rather than reading the asset's JSON again.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/input/actions.h"
#include "platform/input/input_system.h"

namespace {

struct Shipped {
  platform::InputSystem system;
  std::unique_ptr<platform::InputActionAsset> asset;

  Shipped() {
    std::ifstream in(std::string(DH_DATA_DIR) + "/input/PlayerActions.json", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    asset = platform::InputActionAsset::FromJson(text, &system).asset;
    if (!asset) __builtin_trap();  // the shipped asset must load
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Shipped shipped;
  const std::unique_ptr<platform::InputActionAsset> copy = shipped.asset->CopyFor(&shipped.system);
  platform::InputActionAsset& asset = *copy;
  if (!asset.LoadBindingOverridesFromJson(fuzz::Text(data, size))) {
    if (!asset.SaveBindingOverridesAsJson().empty()) __builtin_trap();  // refused: unchanged
    return 0;
  }
  const std::string saved = asset.SaveBindingOverridesAsJson();
  if (!saved.empty() && !asset.LoadBindingOverridesFromJson(saved)) __builtin_trap();
  if (asset.SaveBindingOverridesAsJson() != saved) __builtin_trap();  // a round trip is exact
  return 0;
}
