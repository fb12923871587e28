/*
 * Runs the whole check command over small scenes to see which S_ID components are reported for a
 * missing or repeated uniqueID, then over the real data, which must have none. IDs are collected
 * across a scene, including nested objects and those that come from templates, and each scene is
 * judged by itself.
 */
#include "game/duck_id_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/check_command.h"
#include "tests/game/check_run.h"
#include "tests/platform/scene/scene_fixture.h"

namespace {

TEST(UniqueIdCheck, NamesEveryObjectWithNoOrSharedId) {
  TempData data;
  // A template with an ID of its own is fine once and a duplicate when used twice.
  data.Template("Duck", R"({"objects": [{"id": "t", "name": "TemplateDuck",
      "components": [{"type": "S_ID", "fields": {"uniqueID": "Duck_T"}}]}]})");
  // Object d is both inactive and a child of another object, and still counts as the twin of b.
  // Objects h and i both bring in the template's Duck_T, which makes that ID a duplicate.
  data.Scene("Level", R"({"objects": [
      {"id": "a", "name": "Solo", "components": [{"type": "S_ID", "fields": {"uniqueID": "A"}}]},
      {"id": "b", "name": "TwinOne", "components": [{"type": "S_ID", "fields": {"uniqueID": "B"}}]},
      {"id": "c", "name": "Box", "children": [
        {"id": "d", "name": "TwinTwo", "active": false,
         "components": [{"type": "S_ID", "fields": {"uniqueID": "B"}}]}]},
      {"id": "e", "name": "Blank", "components": [{"type": "S_ID", "fields": {"uniqueID": ""}}]},
      {"id": "f", "name": "Unset", "components": [{"type": "S_ID"}]},
      {"id": "g", "name": "NoId"},
      {"id": "h", "template": "Duck"},
      {"id": "i", "template": "Duck"}
  ]})");
  data.Scene("Menu", R"({"objects": [
      {"id": "m", "name": "Elsewhere", "components": [{"type": "S_ID", "fields": {"uniqueID": "A"}}]}
  ]})");
  const CheckRun run = Check(data.Root());
  EXPECT_EQ(run.status, 1);
  // The object's name runs straight into the message with no space. The template's duplicate is
  // reported against the template file and its object t, not against h and i.
  const std::string lines[] = {
      "scenes/Level.json: object b: field S_ID.uniqueID: TwinOneHas No or Same ID\n",
      "scenes/Level.json: object d: field S_ID.uniqueID: TwinTwoHas No or Same ID\n",
      "scenes/Level.json: object e: field S_ID.uniqueID: BlankHas No or Same ID\n",
      "scenes/Level.json: object f: field S_ID.uniqueID: UnsetHas No or Same ID\n",
      "templates/Duck.json: object t: field S_ID.uniqueID: TemplateDuckHas No or Same ID\n",
  };
  // Searching for each line leaves their order open.
  for (const std::string& line : lines)
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  // IDs are compared within one scene only.
  EXPECT_EQ(run.out.find("SoloHas"), std::string::npos);
  EXPECT_EQ(run.out.find("ElsewhereHas"), std::string::npos);
  // The total rules out extra reports: b, d, e, f and t make 5, so g, which has no S_ID, and the
  // second use of the template add nothing.
  EXPECT_NE(run.out.find(": 5 errors"), std::string::npos) << run.out;
}

TEST(UniqueIdCheck, TheGamesOwnDataPasses) {
  const char* dir = std::getenv("DH_DATA_DIR");
  // Stops here when the variable is unset, because a path cannot be built from a null pointer.
  ASSERT_NE(dir, nullptr);
  const CheckRun run = Check(dir);
  EXPECT_EQ(run.status, 0) << run.out;
}

}  // namespace
