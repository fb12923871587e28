// The `duckhouse` command line, run as the real binary: verbs, defaults and exit statuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/game/process.h"

#ifndef DH_DUCKHOUSE
#error "DH_DUCKHOUSE must name the duckhouse binary"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing_support::ProcessResult;
using testing_support::ReadFile;
using testing_support::TempDir;

// Gives each test a fresh home directory and runs the binary inside it. Runs within one test share
// that home, so a later run sees the preferences and files an earlier one left.
class CommandLineTest : public testing::Test {
 protected:
  // Runs duckhouse with a home of its own, so that the default store is a temporary one.
  ProcessResult Run(const std::vector<std::string>& args) {
    // XDG_DATA_HOME decides where the default store goes, and HOME points into the same temporary
    // place, so no run touches the preferences of whoever starts the tests.
    return testing_support::RunProcess(
        DH_DUCKHOUSE, args,
        {{"XDG_DATA_HOME", (home_ / "data").string()}, {"HOME", home_.Path().string()}});
  }
  // Mirrors the path the binary derives from XDG_DATA_HOME, which Run sets to home_/data. The two
  // must change together, or the checks that no store was created would pass without testing
  // anything.
  fs::path DefaultStore() const { return home_ / "data" / "duckhouse" / "prefs.db"; }

  TempDir home_;
};

TEST_F(CommandLineTest, BadArgumentsExitWithTwoAndAMessage) {
  // Each row is a command line and a piece of text its message must contain. The frame count
  // 9007199254740993 is one more than the largest the message allows, so it tests the limit at its
  // edge.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"fly"}, "fly"},
      {{"play", "--bogus"}, "--bogus"},
      {{"--bogus"}, "--bogus"},
      {{"play", "--frames", "-3"}, "--frames"},
      {{"play", "--frames", "ten"}, "--frames"},
      {{"play", "--frame-time", "fast"}, "--frame-time"},
      {{"play", "--frame-time", "0"}, "--frame-time"},
      {{"play", "--script"}, "--script"},
      {{"play", "--screen", "0,0"}, "--screen"},
      {{"play", "--screen", "1920x1080"}, "--screen"},
      {{"play", "--screen", "1920,-1"}, "--screen"},
      {{"play", "--screen", "99999,10"}, "--screen"},
      {{"play", "--local-time", "yesterday"}, "--local-time"},
      {{"play", "--local-time", "2026-02-30 10:00:00"}, "--local-time"},
      {{"play", "--data", "/no/such/duckhouse/data"}, "does not exist"},
      {{"check", "--data", "/no/such/duckhouse/data"}, ""},
      {{"prefs"}, "verb"},
      {{"prefs", "set", "Mute", "--int", "loud"}, ""},
      {{"prefs", "set", "Mute", "--int", "1", "--text", "1"}, "excludes"},
      {{"prefs", "set", "Mute", "--int"}, "--int"},
      {{"prefs", "set", "Mute", "1"}, ""},
      {{"play", "--frames", "1e23"}, "1e23 is too large"},
      {{"play", "--frames", "9007199254740993"}, "too large (at most 9007199254740992)"},
      {{"play", "--frames", "-1"}, "-1 is negative"},
      {{"play", "--frames", "0x10"}, "not a whole number of frames in decimal digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult result = Run(c.args);
    // Both streams are joined here and below because the rows do not fix which of them carries the
    // message.
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_THAT(result.out + result.err, HasSubstr(c.message));
    EXPECT_LT(result.out.size() + result.err.size(), 400U)
        << "a message says what is wrong, briefly";
  }
  // Checked once after the loop: all rows share home_, so a store created by any one of them would
  // still be there.
  EXPECT_FALSE(fs::exists(DefaultStore())) << "a refused command opened the store";
}

TEST_F(CommandLineTest, HelpIsNotAnError) {
  const ProcessResult result = Run({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.out, HasSubstr("play"));
  EXPECT_THAT(result.out, HasSubstr("check"));
  EXPECT_THAT(result.out, HasSubstr("prefs"));
  // `check --help` names everything the check covers.
  const ProcessResult check = Run({"check", "--help"});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_THAT(check.out, HasSubstr("every scene, template and input action asset"));
  // Each prefs verb has its own help; set's says that the kind is required.
  for (const char* verb : {"list", "get", "set", "delete"}) {
    SCOPED_TRACE(verb);
    const ProcessResult help = Run({"prefs", verb, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr(std::string("duckhouse prefs ") + verb));
  }
  EXPECT_THAT(Run({"prefs", "set", "--help"}).out,
              HasSubstr("--int, --float or --text) is required"));
}

// A key that starts with '-' is named after `--`, at the end.
TEST_F(CommandLineTest, PrefsKeysMayStartWithADashAfterTheDoubleDash) {
  const fs::path store = home_ / "dash.db";
  ProcessResult result = Run({"prefs", "set", "--int", "5", "--prefs", store.string(), "--", "-k"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The key stays behind the double dash in each command, with --prefs before it, because what
  // follows the dashes is no longer read as options.
  result = Run({"prefs", "get", "--prefs", store.string(), "--", "-k"});
  EXPECT_EQ(result.out, "5\n");
  result = Run({"prefs", "delete", "--prefs", store.string(), "--", "-k"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Run({"prefs", "list", "--prefs", store.string()}).out, "");
}

TEST_F(CommandLineTest, NoVerbMeansPlayWithTheDefaultStore) {
  const fs::path report = home_ / "report.json";
  // Without a verb the options are those of play, and the report's frame number equals the number
  // of frames asked for.
  ProcessResult result = Run({"--frames", "3", "--quiet", "--report", report.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json first = json::parse(ReadFile(report));
  EXPECT_EQ(first["scene"], "Menu");
  EXPECT_EQ(first["frame"], 3);
  EXPECT_TRUE(fs::exists(DefaultStore()));

  // The store the play run used is the one `prefs` edits by default.
  result = Run({"prefs", "set", "RunnerCliKey", "--int", "7"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // One frame of 0.5 seconds must leave the game clock at exactly 0.5; the value has an exact
  // binary form, so no rounding creeps in.
  result = Run({"play", "--headless", "--frames", "1", "--quiet", "--frame-time", "0.5", "--report",
                report.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json second = json::parse(ReadFile(report));
  // The report lists each preference with its kind as well as its value, so a 7 stored as text or
  // as a float would fail here.
  EXPECT_EQ(second["prefs"]["RunnerCliKey"], json({{"kind", "int"}, {"value", 7}}));
  EXPECT_DOUBLE_EQ(second["time"].get<double>(), 0.5);
}

TEST_F(CommandLineTest, PrefsValuesMayStartWithADash) {
  const fs::path store = home_ / "store.db";
  // The last row is the hardest: its value spells a real option, and the same command also passes
  // --prefs as an option after it. The value must be taken as plain text.
  const struct {
    const char* kind;
    const char* value;
  } cases[] = {{"--int", "-5"}, {"--float", "-0.25"}, {"--text", "-x"}, {"--text", "--prefs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.value);
    // Every row writes the same key, so each set also replaces a value that may be of another
    // kind, such as the float -0.25 over the integer -5.
    ProcessResult result = Run({"prefs", "set", "Key", c.kind, c.value, "--prefs", store.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = Run({"prefs", "get", "Key", "--prefs", store.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, std::string(c.value) + "\n");
  }
}

TEST_F(CommandLineTest, TheConsoleLogIsTheLogFileUnlessQuiet) {
  const fs::path log = home_ / "log.txt";
  const ProcessResult loud = Run({"play", "--frames", "2", "--log", log.string()});
  ASSERT_EQ(loud.exitCode, 0) << loud.err;
  // The log, then a summary line naming the scene, the frames and the save.
  const std::string logged = ReadFile(log);
  // This has to stop the test on failure, since the substr below throws when the output is shorter
  // than the log.
  ASSERT_TRUE(loud.out.starts_with(logged)) << loud.out;
  const std::string summary = loud.out.substr(logged.size());
  EXPECT_THAT(summary, testing::StartsWith("Ran 2 frames ("));
  EXPECT_THAT(summary, HasSubstr("\"Menu\""));
  EXPECT_THAT(summary, HasSubstr("save: " + (home_ / "data" / "duckhouse" / "prefs.db").string()));
  // Writes to the same log path again. The comparison below therefore also shows that a run
  // replaces the log: an appended one would be twice as long.
  const ProcessResult quiet = Run({"play", "--frames", "2", "--quiet", "--log", log.string()});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(logged, ReadFile(log)) << "two runs of the same data log the same";
}

// Ctrl-C and SIGTERM end the run as a quit does: the report and the log's end are written,
// and the exit status is the one shells expect.
TEST_F(CommandLineTest, StopSignalsEndTheRunCleanly) {
  // Shells report a death by signal as 128 plus its number: 128 + 2 = 130 for SIGINT and 128 + 15
  // = 143 for SIGTERM.
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    const fs::path log = home_ / "log.txt", report = home_ / "report.json";
    // The callback below takes the existence of the log as the sign that the process is ready. A
    // log left from the SIGINT round would make the SIGTERM round send its signal too early.
    fs::remove(log);
    fs::remove(report);
    // Called directly because Run has no parameter for the callback; the environment is the same
    // as there. The frame count is far beyond what the run gets through, so it is the signal that
    // ends it.
    const ProcessResult run = testing_support::RunProcess(
        DH_DUCKHOUSE,
        {"play", "--quiet", "--frames", "100000000", "--log", log.string(), "--report",
         report.string()},
        {{"XDG_DATA_HOME", (home_ / "data").string()}, {"HOME", home_.Path().string()}},
        [&](int pid) {
          // The log file is opened once the handlers are in place; then let a few frames run.
          for (int i = 0; i < 1000 && !fs::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          // The loop above waits at most 1000 × 10 ms, about ten seconds, and then goes on
          // regardless, so a process that never opens its log still gets the signal and the test
          // cannot hang there.
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          kill(pid, signal);
        });
    // No signal ended the process: it caught the one sent and exited by itself with the status
    // checked next.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, status) << run.err;
    // With exceptions switched off, a missing or half-written report gives a discarded value,
    // which the assertion below turns into a plain failure.
    const json written = json::parse(ReadFile(report), nullptr, false);
    ASSERT_FALSE(written.is_discarded()) << "no report";
    EXPECT_EQ(written["scene"], "Menu");
    // A slow machine may deliver the signal before the first frame: any count is fine.
    EXPECT_TRUE(written["frame"].is_number_unsigned());
    EXPECT_THAT(ReadFile(log), HasSubstr("ending as a quit does"));
  }
}

TEST_F(CommandLineTest, CheckValidatesTheBuildsData) {
  // No --data is given, so this covers the data folder the binary uses by default.
  const ProcessResult result = Run({"check"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

// A small data folder holding only the Menu scene given.
fs::path DataWithMenu(const TempDir& home, const json& menu) {
  // The folder name is fixed, so a second call with the same home would overwrite the first Menu
  // scene.
  const fs::path data = home / "small-data";
  fs::create_directories(data / "scenes");
  testing_support::WriteFile(data / "scenes" / "Menu.json", menu.dump());
  return data;
}

// Counts matches by searching again one character after each hit, so overlapping ones count too:
// "aa" occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST_F(CommandLineTest, ASceneThatCannotLoadPrintsEachErrorOnce) {
  // In these initializers a list whose elements are all pairs starting with a string becomes a
  // JSON object; the extra pair of braces around it makes the array that "objects" and
  // "components" need.
  const fs::path data = DataWithMenu(
      home_, {{"objects", {{{"id", "a"}, {"name", "a"}, {"components", {{{"type", "Nope"}}}}}}}});
  const ProcessResult run = Run({"play", "--data", data.string()});
  EXPECT_EQ(run.exitCode, 2);
  // The streams are joined before counting, so an error printed once on each would count as 2 and
  // fail.
  EXPECT_EQ(Occurrences(run.out + run.err, "unknown component type \"Nope\""), 1U)
      << run.out << run.err;
}

// The scene's player input asks for an action asset that the folder lacks (no input/ at all).
TEST_F(CommandLineTest, AMissingActionAssetIsACheckErrorAndRefusesPlay) {
  const json menu = {
      {"objects",
       {{{"id", "player"},
         {"name", "Player"},
         {"components",
          {{{"type", "PlayerInput"},
            {"fields", {{"actions", "PlayerActions"}, {"defaultActionMap", "UI"}}}}}}}}}};
  const fs::path data = DataWithMenu(home_, menu);
  // The path is relative to the data folder, so the text does not depend on where the temporary
  // home lies.
  const std::string expected =
      "scenes/Menu.json: object player: PlayerInput asks for the action asset \"PlayerActions\", "
      "which is not in input/";
  const ProcessResult check = Run({"check", "--data", data.string()});
  // The same problem has two statuses: 1 from check, which did its work and found an error on
  // stdout, and 2 from play, which refuses to start and explains itself on stderr.
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_THAT(check.out, HasSubstr(expected));
  const ProcessResult play = Run({"play", "--quiet", "--data", data.string()});
  EXPECT_EQ(play.exitCode, 2);
  EXPECT_THAT(play.err, HasSubstr(expected));
  EXPECT_FALSE(fs::exists(DefaultStore())) << "the store was opened";
}

}  // namespace
