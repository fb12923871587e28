#pragma once

namespace platform {

// Keeps every shared library loaded now from being unloaded later. Called once a GL
// context exists: SDL and EGL unload the GL driver when the last window or display goes,
// and the driver's process-long caches would then show as leaks of a library the leak
// checker can no longer name. The driver stays mapped until the process ends.
void PinLoadedLibraries();

}  // namespace platform
