#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// `duckhouse check [--data DIR]`: validates every scene and template of the data folder, runs
// the registered authoring checks over each scene, and loads every input action asset of
// its `input` folder as the game does. Writes each problem on a line of its own to `out`
// (control characters quoted from the data are escaped), then a summary line. Returns the exit
// status: 0 when everything is sound, 1 when there are problems, 2 when the folder does not exist.
int RunCheckCommand(const std::filesystem::path& dataDir, std::ostream& out);

// The action assets that player-input components of the named scenes (every scene and
// template when `scenes` is empty) ask for and that `<dataDir>/input` does not hold, one line
// each: "scenes/Level_1_House.json: object player: PlayerInput asks for the action asset
// \"PlayerActions\", which is not in input/".
std::vector<std::string> MissingActionAssets(const std::filesystem::path& dataDir,
                                             const std::vector<std::string>& scenes = {});
