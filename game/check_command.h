#pragma once

#include <filesystem>
#include <ostream>

// `duckhouse check [--data DIR]`: validates every scene and template of the data folder, runs
// the registered authoring checks over each scene, and loads every input action asset of
// its `input` folder as the game does. Writes each problem on a line of its own to `out`
// (control characters quoted from the data are escaped), then a summary line. Returns the exit
// status: 0 when everything is sound, 1 when there are problems, 2 when the folder does not exist.
int RunCheckCommand(const std::filesystem::path& dataDir, std::ostream& out);
