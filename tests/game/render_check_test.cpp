// `duckhouse check` over the drawing components: unknown meshes and colours out of 0..1.

#include <gtest/gtest.h>

#include <string>

#include "tests/game/check_run.h"
#include "tests/platform/scene/scene_fixture.h"

namespace {

// Puts the bad fields in two scenes and two component types, so a single check has to go through
// both files and report all three problems.
TEST(RenderCheck, UnknownMeshesAndColoursOutsideZeroToOneAreNamedWithFileObjectAndField) {
  TempData data;
  // The object named Fine is the control: its colour touches both bounds, 0 and 1, and its
  // emission is given as hex text, so neither may be reported.
  data.Scene("Menu", R"({"objects": [
      {"id": "fine", "name": "Fine", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": "Duck", "color": [1, 0.5, 0], "emission": "#20202000"}}]},
      {"id": "hot", "name": "Hot", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": "Cube", "emission": [0, 2, 0]}}]},
      {"id": "sun", "name": "Sun", "components": [{"type": "Light",
        "fields": {"ambient": [-0.1, 0.2, 0.2]}}]}
  ]})");
  data.Scene("Level", R"({"objects": [
      {"id": "teapot", "name": "Teapot", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": "Teapot"}}]}
  ]})");
  const CheckRun run = Check(data.Root());
  EXPECT_EQ(run.status, 1);
  const std::string lines[] = {
      "scenes/Menu.json: object hot: field MeshRenderer.emission: colour channels must lie in "
      "0..1 (found 2)\n",
      "scenes/Menu.json: object sun: field Light.ambient: colour channels must lie in 0..1 "
      "(found -0.1)\n",
      "scenes/Level.json: object teapot: field MeshRenderer.mesh: unknown PrimitiveMesh name "
      "\"Teapot\"\n",
  };
  // Searching for each line by itself leaves the order of the reports open, and a failure prints
  // the whole output.
  for (const std::string& line : lines)
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
  EXPECT_EQ(run.out.find("object fine"), std::string::npos) << run.out;
}

}  // namespace
