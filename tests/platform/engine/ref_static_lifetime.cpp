// A tracked object (an asset, a scene object) held by a static that is constructed before the
// liveness table is first used is destroyed after every later static. Its destructor must still
// find the table alive: under AddressSanitizer a table with ordinary static lifetime makes this
// program fail at exit with a heap-use-after-free.

#include <memory>

#include "platform/engine/ref.h"

namespace {

struct CachedAsset final : platform::Trackable {};

// Constructed during static initialisation, before anything creates a Trackable.
std::unique_ptr<CachedAsset> heldUntilExit;

}  // namespace

int main() {
  heldUntilExit = std::make_unique<CachedAsset>();
  return 0;
}
