// A whole run on a disk that fills up: the game plays on with its values in memory, the log
// says once why they could not be saved, and the run ends with the status of lost progress
// and a note on stderr, not a crash.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/runner.h"
#include "platform/prefs/preference_store.h"
#include "tests/game/process.h"
#include "tests/platform/prefs/faulty_vfs.h"

namespace {

using prefs_test::FaultyFileLayer;
using testing::HasSubstr;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(FullDisk, ARunThatCannotSaveSaysSoOnceAndEndsWithLostProgress) {
  TempDir dir;
  const auto store = dir / "prefs.db";
  {  // A store from an earlier run.
    auto earlier = platform::PreferenceStore::Open(store);
    earlier->SetFloat("Level_1_House_CurrentTime", 12.0f);
    ASSERT_TRUE(earlier->Flush());
  }
  // A duck collected and saved, the time saved twice, then the quit saves everything again.
  WriteFile(dir / "script.jsonl",
            R"({"frame": 1, "load": "Level_1_House"}
{"frame": 10, "aim": "Duck_Living_01"}
{"frame": 12, "mouse": {"button": "left", "down": true}}
{"frame": 13, "mouse": {"button": "left", "down": false}}
{"frame": 14, "call": {"component": "S_DucksCounter", "method": "SaveCollectedDucks"}}
{"frame": 15, "call": {"component": "S_Chronometer", "method": "SaveTime"}}
{"frame": 30, "call": {"component": "S_Chronometer", "method": "SaveTime"}}
{"frame": 40, "quit": true}
)");
  duckhouse::PlayOptions options;
  options.script = dir / "script.jsonl";
  options.prefs = store;
  options.log = dir / "log.txt";
  options.quiet = true;
  std::ostringstream out, err;
  int status = 0;
  {
    FaultyFileLayer layer;
    layer.Arm(FaultyFileLayer::Op::Write, 1, SQLITE_FULL, /*sticky=*/true);
    status = duckhouse::RunPlay(options, out, err);
    EXPECT_TRUE(layer.Failed()) << "nothing was written";
  }
  EXPECT_EQ(status, duckhouse::kExitFailed);
  EXPECT_THAT(err.str(),
              HasSubstr("duckhouse: some values could not be saved to the preference "
                        "store " +
                        store.string() + " (the log says why); this run's progress is lost"));
  const std::string log = ReadFile(dir / "log.txt");
  EXPECT_EQ(Occurrences(log, "flush failed"), 1U) << log;
  EXPECT_THAT(log, HasSubstr("database or disk is full"));
  // What the earlier run saved is still there, whole.
  auto reopened = platform::PreferenceStore::Open(store);
  EXPECT_FLOAT_EQ(reopened->GetFloat("Level_1_House_CurrentTime", -1), 12.0f);
  EXPECT_FALSE(reopened->HasKey("Level_1_House_Ducks"));
}

}  // namespace
