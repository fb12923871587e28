#pragma once

#include <string>
#include <vector>

namespace platform {
struct SceneData;
}  // namespace platform

// The level author's ID rule, run by `duckhouse check` over every scene: each S_ID must
// carry an ID of its own. An S_ID whose ID is empty, missing or shared with another S_ID of
// the scene gives one line "file: object <id>: field S_ID.uniqueID: <name>Has No or Same ID".
void CheckUniqueIDs(const platform::SceneData& scene, std::vector<std::string>& errors);
