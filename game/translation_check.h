#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class SceneLoader;
}  // namespace platform

// `duckhouse check` over the translation resources of a data folder, when it has a resources
// folder: the configuration must read and pass its validation; the table must be there and
// read cleanly (no byte order mark, no line of more than two pieces or with a dangling
// escape), hold each key once, each key trimmed and used by some scene text or marked static
// text; and every text of a configured component on an object with a Translator, and every
// marked static text, must have an entry. Texts without letters ("0%", "00:00") need none.
// An object carries at most one Translator.
// One line per problem, labelled with the file and its line or the scene object.
std::vector<std::string> CheckTranslation(const std::filesystem::path& dataDir,
                                          platform::SceneLoader& loader);
