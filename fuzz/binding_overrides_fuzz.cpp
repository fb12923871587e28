// Stored binding overrides over the shipped action asset: any text applies (wholly or entry
// by entry) or changes nothing, and what applied can be saved and read back.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/input/actions.h"
#include "platform/input/input_system.h"

namespace {

const std::string& ShippedAsset() {
  static const std::string text = [] {
    std::ifstream in(std::string(DH_DATA_DIR) + "/input/PlayerActions.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::InputSystem system;
  platform::AssetLoadResult result = platform::InputActionAsset::FromJson(ShippedAsset(), &system);
  if (!result.asset) __builtin_trap();  // the shipped asset must load
  platform::InputActionAsset& asset = *result.asset;
  if (!asset.LoadBindingOverridesFromJson(fuzz::Text(data, size))) {
    if (!asset.SaveBindingOverridesAsJson().empty()) __builtin_trap();  // refused: unchanged
    return 0;
  }
  const std::string saved = asset.SaveBindingOverridesAsJson();
  if (!saved.empty() && !asset.LoadBindingOverridesFromJson(saved)) __builtin_trap();
  if (asset.SaveBindingOverridesAsJson() != saved) __builtin_trap();  // a round trip is exact
  return 0;
}
