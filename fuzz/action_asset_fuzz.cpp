// Action assets: any text builds an asset or gives an error; a built asset can be enabled,
// fed a frame of input and disabled.

#include "fuzz/fuzz_support.h"
#include "platform/input/actions.h"
#include "platform/input/input_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::InputSystem system;
  platform::AssetLoadResult result =
      platform::InputActionAsset::FromJson(fuzz::Text(data, size), &system);
  if (!result.asset) {
    if (result.error.empty()) __builtin_trap();
    return 0;
  }
  result.asset->Enable();
  system.InputUpdate();
  result.asset->Disable();
  return 0;
}
