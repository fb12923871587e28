/*
 * Builds throwaway data folders with TempData, runs the check over them in process through Check,
 * and compares the exit status and the printed text. Status 0 goes with a summary of what was
 * counted, 1 with one line for each problem followed by the same kind of summary, and 2 with a
 * folder that cannot be checked at all. Most expectations are whole-output comparisons, so
 * wording, order and totals are all pinned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/check_command.h"
#include "platform/reflect/registration.h"
#include "tests/game/check_run.h"
#include "tests/platform/scene/scene_fixture.h"

// A component with one integer field, so that scene data can give it a value of the right or the
// wrong type. It has to be registered by the macro below, since the JSON refers to it by the text
// "CkCounter".
class CkCounter : public platform::Component {
 public:
  int count = 0;
};
DH_COMPONENT(CkCounter, platform::Component, count)

namespace {

TEST(CheckCommand, SoundDataPassesWithASummary) {
  TempData data;
  data.Template("Panel", R"({"objects": [{"id": "p", "components": [{"type": "CkCounter"}]}]})");
  data.Scene("Menu", R"({"objects": [{"id": "m", "template": "Panel"}]})");
  data.Scene(
      "Level",
      R"({"objects": [{"id": "l", "components": [{"type": "CkCounter", "fields": {"count": 2}}]}]})");
  const CheckRun run = Check(data.Root());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "checked 2 scenes and 1 template: no errors\n");
}

TEST(CheckCommand, PrintsEveryProblemOnceOnALineOfItsOwn) {
  TempData data;
  // A broken template used by two scenes is reported once.
  data.Template(
      "Panel",
      R"({"objects": [{"id": "p", "components": [{"type": "CkCounter", "fields": {"count": "two"}}]}]})");
  // Scene A exists only to share the broken template with B: each gets its own "cannot be used"
  // line, while the bad field is reported under templates/Panel.json alone.
  data.Scene("A", R"({"objects": [{"id": "a", "template": "Panel"}]})");
  data.Scene("B", R"({"objects": [{"id": "b", "template": "Panel"}, {"id": "b"}]})");
  // The text is 13 characters long, so the parser meets the end of input at column 14, as the
  // expected message says.
  data.Scene("C", "{\"objects\": [");
  const CheckRun run = Check(data.Root());
  EXPECT_EQ(run.status, 1);
  // Template problems come first, then scenes by name. The total is 1 for Panel, 1 for A, 2 for B
  // and 1 for C, which makes 5.
  EXPECT_EQ(run.out,
            "templates/Panel.json: object p: field CkCounter.count: expected an integer (int), got "
            "text\n"
            "scenes/A.json: object a: field template: template \"Panel\" cannot be used\n"
            "scenes/B.json: object b: field template: template \"Panel\" cannot be used\n"
            "scenes/B.json: object b: duplicate object id\n"
            "scenes/C.json: not valid JSON: parse error at line 1, column 14: syntax error while "
            "parsing value - unexpected end of input; expected '[', '{', or a literal\n"
            "checked 3 scenes and 1 template: 5 errors\n");
}

// A sound asset in the format of data/input (one map, a button and a 2D composite).
constexpr const char* kGoodAsset = R"({"name": "Good", "maps": [{"name": "Gameplay", "id": "m1",
  "actions": [
    {"name": "Fire", "id": "a1", "type": "Button",
     "bindings": [{"id": "b1", "path": "<Mouse>/leftButton"}]},
    {"name": "Move", "id": "a2", "type": "Value", "expectedControlType": "Vector2",
     "bindings": [{"id": "b2", "composite": "2DVector", "parts": [
       {"id": "p1", "name": "up", "path": "<Keyboard>/w"},
       {"id": "p2", "name": "down", "path": "<Keyboard>/s"},
       {"id": "p3", "name": "left", "path": "<Keyboard>/a"},
       {"id": "p4", "name": "right", "path": "<Keyboard>/d"}]}]}]}]})";

TEST(CheckCommand, LoadsEveryInputActionAssetAsTheGameDoes) {
  TempData data;
  data.Scene("Menu", R"({"objects": [{"id": "m"}]})");
  data.InputAsset("Good", kGoodAsset);
  {
    // The summary names action assets here because the folder has one; the folders of the tests
    // above have none and their summaries leave that part out.
    const CheckRun run = Check(data.Root());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "checked 1 scene, 0 templates and 1 action asset: no errors\n");
  }

  // This asset has a name, so its message quotes "Dup"; the nameless ones below are told apart by
  // file name alone.
  data.InputAsset("DuplicateAction", R"({"name": "Dup", "maps": [{"name": "Gameplay", "id": "m1",
    "actions": [{"name": "Fire", "id": "a1", "type": "Button", "bindings": []},
                {"name": "Fire", "id": "a2", "type": "Button", "bindings": []}]}]})");
  data.InputAsset("DuplicateMap", R"({"maps": [{"name": "UI", "id": "m1", "actions": []},
                                             {"name": "UI", "id": "m2", "actions": []}]})");
  data.InputAsset("UnknownPath", R"({"maps": [{"name": "Gameplay", "id": "m1", "actions": [
    {"name": "Jump", "id": "a1", "type": "Button",
     "bindings": [{"id": "b1", "path": "<Keyboard>/hyperspace"}]}]}]})");
  data.InputAsset("NotJson", "{\"maps\": [");
  // A name quoted from the data cannot split a problem over two lines.
  data.InputAsset("Newline", R"({"maps": [{"name": "A\nB", "id": "m1", "actions": []},
                                        {"name": "A\nB", "id": "m2", "actions": []}]})");
  // Good is still in the folder beside the five broken assets, hence 6 assets and 5 errors.
  // Problems are expected in file name order, not in the order the assets were added.
  const CheckRun run = Check(data.Root());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "input/DuplicateAction.json: action asset \"Dup\": map \"Gameplay\": duplicate action "
            "name \"Fire\"\n"
            "input/DuplicateMap.json: action asset: duplicate action map name \"UI\"\n"
            "input/Newline.json: action asset: duplicate action map name \"A\\nB\"\n"
            "input/NotJson.json: action asset is not valid JSON\n"
            "input/UnknownPath.json: action asset: map \"Gameplay\", action \"Jump\", binding "
            "\"b1\": unknown control path \"<Keyboard>/hyperspace\"\n"
            "checked 1 scene, 0 templates and 6 action assets: 5 errors\n");
}

TEST(CheckCommand, AMissingDataFolderIsABadArgument) {
  TempData data;
  // Status 2 keeps a wrong path distinct from data that was read and found faulty, which gives 1.
  const CheckRun missing = Check(data.Root() / "nope");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out,
            "check: the data folder \"" + (data.Root() / "nope").string() + "\" does not exist\n");
  // A folder without scenes is not a data folder either.
  std::filesystem::remove_all(data.Root() / "scenes");
  EXPECT_EQ(Check(data.Root()).status, 2);
}

}  // namespace
