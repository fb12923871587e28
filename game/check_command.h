#pragma once

#include <filesystem>
#include <ostream>

// `duckhouse check [--data DIR]`: validates every scene and template of the data folder and
// runs the registered authoring checks over each scene. Writes each problem on a line of its
// own to `out`, then a summary line. Returns the exit status: 0 when everything is sound,
// 1 when there are problems, 2 when the folder does not exist.
int RunCheckCommand(const std::filesystem::path& dataDir, std::ostream& out);
