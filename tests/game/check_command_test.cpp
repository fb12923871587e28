#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/check_command.h"
#include "platform/reflect/registration.h"
#include "tests/platform/scene/scene_fixture.h"

class CkCounter : public platform::Component {
 public:
  int count = 0;
};
DH_COMPONENT(CkCounter, platform::Component, count)

namespace {

struct CheckRun {
  int status;
  std::string out;
};

CheckRun Check(const std::filesystem::path& dir) {
  std::ostringstream out;
  const int status = RunCheckCommand(dir, out);
  return {status, out.str()};
}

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
  data.Scene("A", R"({"objects": [{"id": "a", "template": "Panel"}]})");
  data.Scene("B", R"({"objects": [{"id": "b", "template": "Panel"}, {"id": "b"}]})");
  data.Scene("C", "{\"objects\": [");
  const CheckRun run = Check(data.Root());
  EXPECT_EQ(run.status, 1);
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

TEST(CheckCommand, AMissingDataFolderIsABadArgument) {
  TempData data;
  const CheckRun missing = Check(data.Root() / "nope");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out,
            "check: the data folder \"" + (data.Root() / "nope").string() + "\" does not exist\n");
  // A folder without scenes is not a data folder either.
  std::filesystem::remove_all(data.Root() / "scenes");
  EXPECT_EQ(Check(data.Root()).status, 2);
}

}  // namespace
