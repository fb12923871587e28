#include "platform/render/driver_pin.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>

namespace platform {

void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) -> int {
        if (info->dlpi_name && info->dlpi_name[0] != '\0') {
          // RTLD_NOLOAD: only libraries already loaded; RTLD_NODELETE: never unloaded. The
          // handle's reference is kept on purpose.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace platform
