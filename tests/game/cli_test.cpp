// The `duckhouse` command line, run as the real binary: verbs, defaults and exit statuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

class CommandLineTest : public testing::Test {
 protected:
  // Runs duckhouse with a home of its own, so that the default store is a temporary one.
  ProcessResult Run(const std::vector<std::string>& args) {
    return testing_support::RunProcess(
        DH_DUCKHOUSE, args,
        {{"XDG_DATA_HOME", (home_ / "data").string()}, {"HOME", home_.Path().string()}});
  }
  fs::path DefaultStore() const { return home_ / "data" / "duckhouse" / "prefs.db"; }

  TempDir home_;
};

TEST_F(CommandLineTest, BadArgumentsExitWithTwoAndAMessage) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_THAT(result.out + result.err, HasSubstr(c.message));
  }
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
}

TEST_F(CommandLineTest, NoVerbMeansPlayWithTheDefaultStore) {
  const fs::path report = home_ / "report.json";
  ProcessResult result = Run({"--frames", "3", "--quiet", "--report", report.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json first = json::parse(ReadFile(report));
  EXPECT_EQ(first["scene"], "Menu");
  EXPECT_EQ(first["frame"], 3);
  EXPECT_TRUE(fs::exists(DefaultStore()));

  // The store the play run used is the one `prefs` edits by default.
  result = Run({"prefs", "set", "RunnerCliKey", "--int", "7"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  result = Run({"play", "--headless", "--frames", "1", "--quiet", "--frame-time", "0.5", "--report",
                report.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const json second = json::parse(ReadFile(report));
  EXPECT_EQ(second["prefs"]["RunnerCliKey"], json({{"kind", "int"}, {"value", 7}}));
  EXPECT_DOUBLE_EQ(second["time"].get<double>(), 0.5);
}

TEST_F(CommandLineTest, PrefsValuesMayStartWithADash) {
  const fs::path store = home_ / "store.db";
  const struct {
    const char* kind;
    const char* value;
  } cases[] = {{"--int", "-5"}, {"--float", "-0.25"}, {"--text", "-x"}, {"--text", "--prefs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.value);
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
  EXPECT_EQ(loud.out, ReadFile(log));
  const ProcessResult quiet = Run({"play", "--frames", "2", "--quiet", "--log", log.string()});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(loud.out, ReadFile(log)) << "two runs of the same data log the same";
}

TEST_F(CommandLineTest, CheckValidatesTheBuildsData) {
  const ProcessResult result = Run({"check"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

}  // namespace
