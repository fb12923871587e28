// The headless runner in process: options, script refusal, the frame loop, steps, quitting,
// the report and the log file, over small scenes written for each test.

#include "game/runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <sqlite3.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"
#include "tests/game/process.h"

// Records what the runner does to it in the run's store: the frame it was disabled at, the
// calls it received. Its key prefix tells two probes apart.
class RunnerTestProbe final : public platform::Component {
 public:
  // Registered below, so a scene file can set it under "fields". With the key "menu", the disable
  // frame is stored as "menu.disabledAtFrame".
  std::string key = "probe";

  // Logs one entry holding a line break. It is the only info entry the log test counts, and it
  // shows how a message of two lines reaches the file.
  void Start() override {
    platform::Log::Info("probe " + key + " started\nand says so on two lines");
  }
  // Called on a scene change as well as on quitting, so the stored frame tells when the probe's
  // scene ended.
  void OnDisable() override { Store().SetInt(key + ".disabledAtFrame", Frame()); }
  void OnDestroy() override { Store().SetInt(key + ".destroyed", 1); }
  // Stores only the latest frame: a second call on the same probe replaces the first value.
  void Ping() { Store().SetInt(key + ".pingedAtFrame", Frame()); }
  // Stores the running total and not the last amount, so a step applied twice would show up as a
  // doubled number.
  void Bump(int by) {
    bumps += by;
    Store().SetInt(key + ".bumps", bumps);
  }
  void Shout(std::string text) { platform::Log::Warning(key + " shouts " + text); }
  // Takes a text, a whole number and a flag, so a call has to convert three kinds of argument and
  // keep them in order. A count of 0 logs nothing.
  void Repeat(std::string text, int times, bool loud) {
    for (int i = 0; i < times; ++i)
      platform::Log::Warning(key + (loud ? " yells " : " says ") + text);
  }
  // Process-wide, like the game's static state switches.
  static void Tally(int by) { tallies += by; }
  // Outlives each run because it belongs to the process and not to a scene, so a test that reads
  // it sets it to 0 first.
  static inline int tallies = 0;

  int bumps = 0;

 private:
  // Dereferences the service without a check, so the engine must hold a preference store whenever
  // a probe method that stores something is called.
  platform::PreferenceStore& Store() const {
    return *GetEngine().Service<platform::PreferenceStore>();
  }
  // Narrows the engine's frame count to the 32-bit integer in which these tests read it back.
  std::int32_t Frame() const { return static_cast<std::int32_t>(GetEngine().GetTime().frameCount); }
};

// Scripts reach methods through this list: a call to "Ping" works, while "Pong", which is not in
// it, is refused with "has no method". The key field has to be listed too for scene data to fill
// it.
DH_COMPONENT(RunnerTestProbe, platform::Component, key, Ping, Bump, Shout, Repeat, Tally)

namespace {

// Start-up hooks seen by the runs of these tests: how many ran, and how many found a scene
// already loaded.
int hooksRun = 0;
// Has to stay 0 for the whole process, since a hook that finds an active scene has run too late.
int hooksAfterAScene = 0;
// Adds the hook while the program's globals are being set up, before any test runs. The returned
// value only gives the constant something to be initialised with. As the hook stays for all later
// runs, tests compare the counter with its value before their own run.
const bool hookAdded = [] {
  platform::StartupHooks::Add("runner test", [](platform::Engine& engine) {
    ++hooksRun;
    if (engine.ActiveScene()) ++hooksAfterAScene;
  });
  return true;
}();

namespace fs = std::filesystem;
using duckhouse::PlayOptions;
using duckhouse::RunPlay;
using nlohmann::json;
using testing::HasSubstr;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// One root object holding a probe with the given key.
std::string SceneWithProbe(const std::string& object, const std::string& key) {
  // Uses the same text for id and name, so a script's "object" finds it under either. The explicit
  // arrays matter: a bare braced list whose elements look like name and value pairs would become a
  // JSON object.
  json scene = {
      {"objects", json::array({{{"id", object},
                                {"name", object},
                                {"components", json::array({{{"type", "RunnerTestProbe"},
                                                             {"fields", {{"key", key}}}}})}}})}};
  return scene.dump(2);
}

// Gives each test its own folder with two playable scenes and a complete set of options. No store,
// report or log exists at first, so a test can take the presence of such a file as proof that a
// run got far enough to write it.
class RunnerTest : public testing::Test {
 protected:
  RunnerTest() {
    fs::create_directories(dir_ / "data" / "scenes");
    WriteFile(dir_ / "data" / "scenes" / "Menu.json", SceneWithProbe("MenuProbe", "menu"));
    WriteFile(dir_ / "data" / "scenes" / "Level_1_House.json",
              SceneWithProbe("LevelProbe", "level"));
    // The touch panel the start-up hook loads; these levels have no canvas to put it in.
    fs::create_directories(dir_ / "data" / "templates");
    WriteFile(dir_ / "data" / "templates" / "JoystickPanel.json",
              R"({"objects": [{"id": "panel", "name": "JoystickPanel"}]})");
    // All paths lie in the test's own folder, so runs cannot touch a real save and tests cannot
    // see each other's files.
    options_.data = dir_ / "data";
    options_.prefs = dir_ / "prefs.db";
    options_.report = dir_ / "report.json";
    options_.log = dir_ / "log.txt";
    // Keeps the console stream empty unless a test turns this off, so what has to be said even
    // then is looked for on the error stream.
    options_.quiet = true;
  }

  // Calling it again replaces the earlier script, and the next run reads the new text.
  void Script(const std::string& text) {
    WriteFile(dir_ / "script.jsonl", text);
    options_.script = dir_ / "script.jsonl";
  }

  // Plays with the current options and returns the exit status. The streams are emptied first, so
  // they hold the messages of this run alone, but the files of an earlier run in the same test
  // stay: a second run opens the store that the first one left.
  int Run() {
    out_.str("");
    err_.str("");
    return RunPlay(options_, out_, err_);
  }

  // Parses with exceptions turned off, so text that is not JSON gives a discarded value and a
  // failed expectation with a clear message, not an exception out of the test.
  json Report() const {
    json report = json::parse(ReadFile(dir_ / "report.json"), nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << "the report is not JSON";
    return report;
  }

  // The store as a later run would find it.
  std::int32_t Stored(const std::string& key) const {
    // Opens the file anew, so only values that were really saved are seen. The fallback -1 means
    // the key was never written, which cannot be confused with a frame number or with the counts
    // used here.
    auto store = platform::PreferenceStore::Open(dir_ / "prefs.db");
    return store->GetInt(key, -1);
  }

  TempDir dir_;
  PlayOptions options_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Each case spoils one option of a valid set. The run must end with the bad-input status, name the
// culprit, and leave neither a report nor a store behind.
TEST_F(RunnerTest, BadOptionsAreRefusedBeforeAnythingRuns) {
  const struct {
    const char* what;
    // A plain function pointer takes only lambdas that capture nothing, which is why the test's
    // folder is passed in as an argument.
    void (*change)(PlayOptions&, const fs::path& dir);
    const char* message;
  } cases[] = {
      {"zero frame time", [](PlayOptions& o, const fs::path&) { o.frameTime = 0; }, "--frame-time"},
      {"negative frame time", [](PlayOptions& o, const fs::path&) { o.frameTime = -0.1; },
       "--frame-time"},
      {"frame time not a number", [](PlayOptions& o, const fs::path&) { o.frameTime = NAN; },
       "--frame-time"},
      {"frame time too long", [](PlayOptions& o, const fs::path&) { o.frameTime = 5; },
       "--frame-time"},
      {"data folder missing",
       [](PlayOptions& o, const fs::path& d) { o.data = d / "no-such-folder"; }, "data folder"},
      {"data folder is a file",
       [](PlayOptions& o, const fs::path& d) { o.data = d / "data" / "scenes" / "Menu.json"; },
       "does not exist"},
      {"script missing", [](PlayOptions& o, const fs::path& d) { o.script = d / "missing.jsonl"; },
       "cannot read the script"},
      {"report folder missing",
       [](PlayOptions& o, const fs::path& d) { o.report = d / "nowhere" / "report.json"; },
       "report file"},
      {"report is a folder", [](PlayOptions& o, const fs::path& d) { o.report = d / "data"; },
       "--report names a folder"},
      {"log folder missing",
       [](PlayOptions& o, const fs::path& d) { o.log = d / "nowhere" / "log.txt"; },
       "cannot write the log file"},
      {"store is a folder", [](PlayOptions& o, const fs::path& d) { o.prefs = d / "data"; },
       "--prefs"},
      {"script is missing, and says so",
       [](PlayOptions& o, const fs::path& d) { o.script = d / "missing.jsonl"; }, "no such file"},
      {"script is a folder", [](PlayOptions& o, const fs::path& d) { o.script = d / "data"; },
       "it is a folder"},
      {"script has no steps",
       [](PlayOptions& o, const fs::path& d) {
         // The file exists and can be read, but blank lines are not steps, so this reaches a
         // different refusal from a missing script.
         WriteFile(d / "empty.jsonl", "\n\n");
         o.script = d / "empty.jsonl";
       },
       "has no steps"},
      {"log is the store", [](PlayOptions& o, const fs::path& d) { o.log = d / "prefs.db"; },
       "--log "},
      {"report is the store", [](PlayOptions& o, const fs::path& d) { o.report = d / "prefs.db"; },
       "names the preference store"},
      {"report is the store's WAL",
       [](PlayOptions& o, const fs::path& d) { o.report = d / "prefs.db-wal"; },
       "names the preference store"},
      {"log is the store's shared memory",
       [](PlayOptions& o, const fs::path& d) { o.log = d / "prefs.db-shm"; },
       "names the preference store"},
      {"store is a named pipe",
       [](PlayOptions& o, const fs::path& d) {
         // A pipe exists and is not a folder, so checks for those two things alone would let it
         // through. Opening one can also block until its other end is opened.
         mkfifo((d / "pipe").c_str(), 0600);
         o.prefs = d / "pipe";
       },
       "is not a regular file"},
      {"log is the store by another path",
       [](PlayOptions& o, const fs::path& d) { o.log = d / "data" / ".." / "prefs.db"; },
       "names the preference store"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy is put back at the end of the loop, so a case never inherits the option that the
    // case before it spoiled.
    PlayOptions saved = options_;
    c.change(options_, dir_.Path());
    EXPECT_EQ(Run(), duckhouse::kExitBadInput);
    EXPECT_THAT(err_.str(), HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(dir_ / "report.json"));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.db")) << "the store was opened";
    options_ = saved;
  }
}

TEST_F(RunnerTest, ABadScriptNamesEveryBadLineAndRunsNothing) {
  Script(
      "{\"frame\": 1, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Ping\"}}\n"
      "{\"frame\": 2, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Pong\"}}\n"
      "{\"frame\": 3, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Bump\"}}\n"
      "{\"frame\": 1, \"quit\": true}\n");
  EXPECT_EQ(Run(), duckhouse::kExitBadInput);
  const std::string script = (dir_ / "script.jsonl").string();
  EXPECT_THAT(err_.str(), HasSubstr(script + ":2: \"call\" step: RunnerTestProbe has no method "
                                             "\"Pong\""));
  EXPECT_THAT(err_.str(), HasSubstr(script + ":3: \"call\" step: RunnerTestProbe.Bump takes 1 "
                                             "argument: give \"arg\""));
  EXPECT_THAT(err_.str(), HasSubstr(script + ":4: out of time order"));
  // Counts the bad lines alone. The sound first line is not played either, as the missing store
  // below confirms.
  EXPECT_THAT(err_.str(), HasSubstr("3 errors; nothing was run"));
  EXPECT_FALSE(fs::exists(dir_ / "report.json"));
  EXPECT_FALSE(fs::exists(dir_ / "prefs.db"));
  EXPECT_EQ(ReadFile(dir_ / "log.txt"), "") << "nothing may be logged";
}

TEST_F(RunnerTest, WithoutAScriptRunsTheDefaultFramesOnTheMenu) {
  // The counter grows with each run in this process, so only the difference says anything about
  // this run.
  const int hooksBefore = hooksRun;
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  EXPECT_EQ(hooksRun, hooksBefore + 1) << "start-up hooks run once per run";
  EXPECT_EQ(hooksAfterAScene, 0) << "start-up hooks run before the menu loads";
  const json report = Report();
  EXPECT_EQ(report["scene"], "Menu");
  EXPECT_EQ(report["frame"], duckhouse::kDefaultFrames);
  // The default of 600 frames at a sixtieth of a second each makes 10 seconds.
  EXPECT_DOUBLE_EQ(report["time"].get<double>(), 10.0);
  // Quitting disables the menu's components after the last frame.
  EXPECT_EQ(Stored("menu.disabledAtFrame"), 600);
  EXPECT_EQ(Stored("menu.destroyed"), 1);
}

// Mixes times in frames and in seconds. With 0.1 seconds a frame, 0.3 seconds is frame 3, so the
// steps fall on frames 0, 3, 3, 4 and 6. No frame limit is given, so the last step decides where
// the run ends.
TEST_F(RunnerTest, StepsApplyBetweenFramesAndTheScriptSetsTheFrameLimit) {
  options_.frameTime = 0.1;
  Script(
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Ping\"}}\n"
      "{\"t\": 0.3, \"call\": {\"component\": \"RunnerTestProbe\", \"object\": \"MenuProbe\", "
      "\"method\": \"Bump\", \"arg\": 2}}\n"
      "{\"t\": 0.3, \"load\": \"Level_1_House\"}\n"
      "{\"frame\": 4, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Ping\"}}\n"
      "{\"frame\": 6, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Bump\", "
      "\"arg\": 5}}\n");
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  const json report = Report();
  // The last step applies after 6 frames; one more frame runs so that its effect is seen.
  EXPECT_EQ(report["frame"], 7);
  // Compared with a tolerance because 0.1 has no exact value in binary, so the time of seven
  // frames may differ from 0.7 in its last digits.
  EXPECT_NEAR(report["time"].get<double>(), 0.7, 1e-9);
  EXPECT_EQ(report["scene"], "Level_1_House");
  // Both Ping steps leave out "object", so each reaches the probe of whichever scene is active:
  // the menu's at frame 0 and the level's at frame 4.
  EXPECT_EQ(Stored("menu.pingedAtFrame"), 0);
  EXPECT_EQ(Stored("menu.bumps"), 2);
  // The load requested after frame 3 happens at the end of frame 4.
  EXPECT_EQ(Stored("menu.disabledAtFrame"), 4);
  EXPECT_EQ(Stored("level.pingedAtFrame"), 4);
  // This is 5 and not 7, because the level has a probe of its own, which starts from 0 and knows
  // nothing of the 2 added to the menu's.
  EXPECT_EQ(Stored("level.bumps"), 5);
  EXPECT_EQ(Stored("level.disabledAtFrame"), 7);
}

// The last step shares frame 5 with the quit and comes after it in the script, so it tells whether
// quitting also ends the steps of the same frame.
TEST_F(RunnerTest, QuitStopsBeforeTheNextFrameAndTheQuitSavesReachTheReport) {
  Script(
      "{\"frame\": 0, \"load\": \"Level_1_House\"}\n"
      "{\"frame\": 5, \"quit\": true}\n"
      "{\"frame\": 5, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Ping\"}}\n");
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  const json report = Report();
  EXPECT_EQ(report["frame"], 5);
  EXPECT_EQ(report["scene"], "Level_1_House");
  // The probe writes this value while the run is shutting down, so the report has to be put
  // together after the scene's components were disabled.
  EXPECT_EQ(report["prefs"]["level.disabledAtFrame"], json({{"kind", "int"}, {"value", 5}}));
  EXPECT_FALSE(report["prefs"].contains("level.pingedAtFrame")) << "a step after quit ran";
  EXPECT_EQ(Stored("level.disabledAtFrame"), 5);
}

// A step for frame N applies once N frames have run and acts on the frame after it. With a limit
// of 3, the step at frame 2 still has a frame to act on, while those at 3 and 50 do not.
TEST_F(RunnerTest, StepsBeyondTheFrameLimitAreNotRunAndSaySo) {
  options_.frames = 3;
  Script(
      "{\"frame\": 2, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Ping\"}}\n"
      "{\"frame\": 3, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Bump\", "
      "\"arg\": 1}}\n"
      "{\"frame\": 50, \"quit\": true}\n");
  // Steps that were left out do not make the run fail; they are only told in the log.
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  const json report = Report();
  EXPECT_EQ(report["frame"], 3);
  // The two skipped steps share one warning, which gives their number and the line of the first.
  EXPECT_EQ(report["log"]["warning"], 1);
  EXPECT_EQ(Stored("menu.pingedAtFrame"), 2);
  EXPECT_EQ(Stored("menu.bumps"), -1);
  EXPECT_THAT(ReadFile(dir_ / "log.txt"),
              HasSubstr("warning: 2 script steps after the frame limit of 3 were not run (the "
                        "first on line 2)\n"));
}

TEST_F(RunnerTest, StaticMethodsAreCalledWhereAComponentOfTheirTypeIsActive) {
  // Clears what another test or a repeated run may have added, since the tally is shared by the
  // process.
  RunnerTestProbe::tallies = 0;
  options_.frames = 1;
  // The second call names an object that does not exist. Although Tally is static, a call still
  // needs an active component of its type on the object asked for, so its 5 must not be added.
  Script(
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Tally\", "
      "\"arg\": 2}}\n"
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"object\": \"Nobody\", "
      "\"method\": \"Tally\", \"arg\": 5}}\n");
  // The call with no target fails when it applies: the run goes on and ends with status 1.
  ASSERT_EQ(Run(), duckhouse::kExitFailed) << err_.str();
  EXPECT_EQ(RunnerTestProbe::tallies, 2);
  // The failure is expected in three places: here with its script line, as a summary on the error
  // stream, and as an error in the log file.
  EXPECT_EQ(Report()["script"]["failed"],
            json::array({{{"line", 2},
                          {"message",
                           "call: no active RunnerTestProbe on \"Nobody\" to call "
                           "Tally"}}}));
  EXPECT_THAT(err_.str(), HasSubstr("1 script step failed (the first on line 2"));
  EXPECT_THAT(ReadFile(dir_ / "log.txt"),
              HasSubstr("error: script line 2: call: no active RunnerTestProbe on \"Nobody\" to "
                        "call Tally\n"));

  // A missing argument can be seen without playing, so this script is refused with the bad-input
  // status. The missing target above could only be found while the run was going.
  Script("{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Tally\"}}\n");
  EXPECT_EQ(Run(), duckhouse::kExitBadInput);
  EXPECT_THAT(err_.str(), HasSubstr(":1: \"call\" step: RunnerTestProbe.Tally takes 1 argument: "
                                    "give \"arg\""));
  EXPECT_EQ(RunnerTestProbe::tallies, 2);
}

TEST_F(RunnerTest, ACallGivesAMethodOfSeveralParametersItsArgsInOrder) {
  options_.frames = 1;
  // The arguments become the text "woof", the count 2 and the flag true, so exactly this order
  // gives two lines with "yells" in them.
  Script(
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Repeat\", "
      "\"args\": [\"woof\", 2, true]}}\n");
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  EXPECT_THAT(ReadFile(dir_ / "log.txt"),
              HasSubstr("warning: menu yells woof\nwarning: menu yells woof\n"));

  const std::string head =
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": ";
  // Each line holds one mistake: too few arguments, one of the wrong kind, a single "arg" for
  // three parameters, none at all, both forms together, and a bare value where a list belongs.
  Script(head + "\"Repeat\", \"args\": [\"woof\", 2]}}\n" +              //
         head + "\"Repeat\", \"args\": [\"woof\", \"two\", true]}}\n" +  //
         head + "\"Repeat\", \"arg\": \"woof\"}}\n" +                    //
         head + "\"Repeat\"}}\n" +                                       //
         head + "\"Bump\", \"arg\": 1, \"args\": [1]}}\n" +              //
         head + "\"Bump\", \"args\": 1}}\n");
  EXPECT_EQ(Run(), duckhouse::kExitBadInput);
  const std::string at = (dir_ / "script.jsonl").string();
  // The expected messages stand in the order of the lines above. Positions in "args" count from 0,
  // so "two", the second argument, is named as "args"[1].
  for (const std::string& line : {
           at + ":1: \"call\" step: RunnerTestProbe.Repeat takes 3 arguments, \"args\" gives 2",
           at + ":2: \"call\" step: \"args\"[1] does not suit RunnerTestProbe.Repeat: ",
           at + ":3: \"call\" step: RunnerTestProbe.Repeat takes 3 arguments, not one",
           at + ":4: \"call\" step: RunnerTestProbe.Repeat takes 3 arguments: give \"args\"",
           at + ":5: \"call\" step: give \"arg\" or \"args\", not both",
           at + ":6: \"call\" step: \"args\" must be a list",
       }) {
    EXPECT_THAT(err_.str(), HasSubstr(line));
  }
}

TEST_F(RunnerTest, TheLogFileKeepsLineBreaksAndTheConsoleFollowsQuiet) {
  // One frame is enough, as both steps apply before it. The second has no target, so the run fails
  // on purpose and leaves an error in the log.
  options_.frames = 1;
  Script(
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Shout\", "
      "\"arg\": \"hello\"}}\n"
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"object\": \"Nobody\", "
      "\"method\": \"Ping\"}}\n");
  ASSERT_EQ(Run(), duckhouse::kExitFailed) << err_.str();
  const std::string log = ReadFile(dir_ / "log.txt");
  EXPECT_THAT(log, HasSubstr("warning: menu shouts hello\n"));
  EXPECT_THAT(log, HasSubstr("error: script line 2: call: no active RunnerTestProbe on "
                             "\"Nobody\" to call Ping\n"));
  // Only the first line of an entry carries the level, and the line after the break follows as it
  // is.
  EXPECT_THAT(log, HasSubstr("info: probe menu started\nand says so on two lines\n"));
  EXPECT_EQ(out_.str(), "") << "--quiet keeps the console silent";
  const json report = Report();
  // One entry of each level: the probe's start, its shout and the failed call. Any further entry
  // from the runner itself would break this comparison.
  EXPECT_EQ(report["log"], json({{"info", 1}, {"warning", 1}, {"error", 1}}));

  options_.quiet = false;
  ASSERT_EQ(Run(), duckhouse::kExitFailed) << err_.str();
  // The console shows the log, then the run's summary.
  const std::string shown = out_.str();
  // Reads the log again after the second run. As the console shows that run alone, the match below
  // also requires the log file to have been started afresh.
  const std::string logged = ReadFile(dir_ / "log.txt");
  // Has to stop the test on failure: if the console text were shorter than the log, taking the
  // rest of it below would throw.
  ASSERT_TRUE(shown.starts_with(logged)) << shown;
  EXPECT_THAT(shown.substr(logged.size()), testing::StartsWith("Ran 1 frame ("));
}

TEST_F(RunnerTest, TheReportListsItsSectionsInOrderAndEveryStoredKey) {
  options_.frames = 2;
  {
    // Fills the store before the run, in a scope of its own, so it is closed again by the time the
    // runner opens the same file.
    auto store = platform::PreferenceStore::Open(dir_ / "prefs.db");
    store->SetFloat("MouseSensivity", 0.02f);
    store->SetString("Level_1_House_Ducks", "{\"Duck_Kitchen_01\":true}");
    store->Flush();
  }
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  const std::string text = ReadFile(dir_ / "report.json");
  std::vector<std::string> order;
  // The ordered variant keeps members as they stand in the file. The plain one sorts them by name,
  // which would hide the order under test.
  const auto report = nlohmann::ordered_json::parse(text);
  for (const auto& [name, value] : report.items())
    order.push_back(name);
  std::vector<std::string> builtIn;
  // Other sections may stand between these five, so only the five are picked out and their
  // relative order compared.
  for (const std::string& name : order) {
    if (name == "scene" || name == "frame" || name == "time" || name == "log" || name == "prefs")
      builtIn.push_back(name);
  }
  EXPECT_EQ(builtIn, (std::vector<std::string>{"scene", "frame", "time", "log", "prefs"}));
  // The stored float 0.02, widened to a double, is about 0.01999999955 and would not equal 0.02.
  // The report therefore has to write the short decimal form of the float.
  EXPECT_EQ(report["prefs"]["MouseSensivity"], json({{"kind", "float"}, {"value", 0.02}}));
  EXPECT_EQ(report["prefs"]["Level_1_House_Ducks"],
            json({{"kind", "text"}, {"value", "{\"Duck_Kitchen_01\":true}"}}));
  EXPECT_EQ(report["prefs"]["menu.disabledAtFrame"], json({{"kind", "int"}, {"value", 2}}));
}

// An existing save is not emptied by an output that reaches it through a link.
TEST_F(RunnerTest, AnOutputLinkedToTheStoreIsRefusedAndTheSaveKept) {
  {
    auto store = platform::PreferenceStore::Open(dir_ / "prefs.db");
    store->SetInt("kept", 7);
    ASSERT_TRUE(store->Flush());
  }
  // The raw bytes are kept because an output opened for writing empties its file. Comparing them
  // shows a loss even where the store would open again as a new one.
  const std::string before = ReadFile(dir_ / "prefs.db");
  // The link has another name but leads to the same file, so comparing the paths as text would not
  // notice it.
  fs::create_symlink(dir_ / "prefs.db", dir_ / "link.txt");
  // Points at the fixture's own options, so the same steps try the log and then the report as the
  // output that leads to the store.
  for (auto* option : {&options_.log, &options_.report}) {
    PlayOptions saved = options_;
    *option = dir_ / "link.txt";
    EXPECT_EQ(Run(), duckhouse::kExitBadInput);
    EXPECT_THAT(err_.str(), HasSubstr("names the preference store"));
    options_ = saved;
  }
  EXPECT_EQ(ReadFile(dir_ / "prefs.db"), before);
  EXPECT_EQ(Stored("kept"), 7);
}

// A store that cannot take the run's changes (here: another process holds its write lock
// past the wait) is said on stderr even when quiet, and the run ends with status 1.
TEST_F(RunnerTest, ValuesThatCouldNotBeSavedAreSaidAndFailTheRun) {
  options_.frames = 1;
  {
    auto store = platform::PreferenceStore::Open(dir_ / "prefs.db");
    store->SetInt("old", 1);
    ASSERT_TRUE(store->Flush());
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "prefs.db").c_str(), &other), SQLITE_OK);
  // Takes the write lock at once, without changing anything. The run can then meet a store that
  // exists but refuses its changes.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Keeps the status for later, so the lock is let go before any check runs. The checks below open
  // the store themselves, and so does the second run.
  const int status = Run();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(status, duckhouse::kExitFailed);
  EXPECT_THAT(err_.str(), HasSubstr("could not be saved"));
  EXPECT_EQ(out_.str(), "");
  // The report is still written when saving fails, and says so itself, so a reader need not
  // compare its values with the store.
  EXPECT_EQ(Report()["prefsWritable"], false);
  EXPECT_EQ(Stored("menu.disabledAtFrame"), -1);

  // The same options work once the lock is gone, which shows that the failed run did no lasting
  // harm to the store. The value is now 1, the one frame played.
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  EXPECT_EQ(Report()["prefsWritable"], true);
  EXPECT_EQ(Stored("menu.disabledAtFrame"), 1);
}

TEST_F(RunnerTest, AnUnreadableStoreIsSetAsideAndTheRunGoesOn) {
  options_.frames = 1;
  // These bytes are no SQLite database, as such a file has to begin with a fixed header text.
  WriteFile(dir_ / "prefs.db", std::string(4096, '\x7f'));
  ASSERT_EQ(Run(), duckhouse::kExitOk) << err_.str();
  const json report = Report();
  // At least one error has to be logged, but the number is left open. The exit status above shows
  // that a logged error alone does not fail a run.
  EXPECT_GE(report["log"]["error"].get<int>(), 1);
  EXPECT_EQ(report["prefs"]["menu.disabledAtFrame"], json({{"kind", "int"}, {"value", 1}}));
  EXPECT_EQ(Stored("menu.disabledAtFrame"), 1) << "the fresh store is the one written";
}

TEST_F(RunnerTest, ScenesWithBadDataAreRefusedBeforeAnythingRuns) {
  const struct {
    const char* what;
    const char* scene;
    const char* text;
    const char* message;
  } cases[] = {
      {"truncated menu", "Menu.json", "{\"objects\": [", "the scene \"Menu\" could not be loaded"},
      {"level with an unknown component", "Level_1_House.json",
       "{\"objects\": [{\"id\": \"a\", \"name\": \"A\", \"components\": [{\"type\": "
       "\"NoSuchComponent\"}]}]}",
       "the scene \"Level_1_House\" (loaded by line 2 of the script) could not be loaded"},
  };
  Script(
      "{\"frame\": 0, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Ping\"}}\n"
      "{\"frame\": 1, \"load\": \"Level_1_House\"}\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The sound text is put back at the end of the loop; otherwise the second case would still
    // fail on the menu and never get to the level.
    const std::string good = ReadFile(dir_ / "data" / "scenes" / c.scene);
    WriteFile(dir_ / "data" / "scenes" / c.scene, c.text);
    EXPECT_EQ(Run(), duckhouse::kExitBadInput);
    EXPECT_THAT(err_.str(), HasSubstr(c.message));
    EXPECT_THAT(err_.str(), HasSubstr(std::string("scenes/") + c.scene)) << "the loader's lines";
    EXPECT_FALSE(fs::exists(dir_ / "report.json"));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.db")) << "the store was opened";
    // Unlike a bad script, which leaves the log empty, bad scene data is written to the log as
    // well as to the error stream.
    EXPECT_THAT(ReadFile(dir_ / "log.txt"), HasSubstr("error: "));
    WriteFile(dir_ / "data" / "scenes" / c.scene, good);
  }
}

// The menu's button loads the level by itself (no script step names it, so nothing checks it
// before the run). A level that breaks a rule `check` applies is not played: its problems are
// logged, the menu stays, and the run ends with the exit status of bad data.
TEST_F(RunnerTest, ALevelTheGameLoadsByItselfMustKeepTheLevelRules) {
  json menu = json::parse(SceneWithProbe("MenuProbe", "menu"));
  // Joins the probe's object, so the first step of the script below can press the switch. That
  // step names a component and a method but no scene.
  menu["objects"][0]["components"].push_back(
      {{"type", "SceneSwitch"}, {"fields", {{"sceneName", "Level_1_House"}}}});
  WriteFile(dir_ / "data" / "scenes" / "Menu.json", menu.dump(2));
  // Builds an object with its own id in the scene and a separate uniqueID. The second case gives
  // two such objects the same uniqueID, and that is the rule it breaks.
  const auto duck = [](const char* object, const char* id) {
    return json{{"id", object},
                {"name", "Duck"},
                {"components", json::array({{{"type", "S_ID"}, {"fields", {{"uniqueID", id}}}}})}};
  };
  const json player = {
      {"id", "player"},
      {"name", "Player"},
      {"components",
       json::array({{{"type", "PlayerInput"}, {"fields", {{"actions", "NoSuchActions"}}}}})}};
  // The load is asked for at frame 1 and the Ping comes at frame 4, when the change is long done.
  // Whichever probe answers therefore shows which scene is being played.
  Script(
      "{\"frame\": 1, \"call\": {\"component\": \"SceneSwitch\", \"method\": \"Load\"}}\n"
      "{\"frame\": 4, \"call\": {\"component\": \"RunnerTestProbe\", \"method\": \"Ping\"}}\n");
  const struct {
    const char* what;
    json objects;
    const char* problem;  // a line of the log naming it; none for a sound level
  } cases[] = {
      {"two IDs", {duck("d1", "a"), duck("d2", "b")}, nullptr},
      {"one ID twice",
       {duck("d1", "a"), duck("d2", "a")},
       "scenes/Level_1_House.json: object d2: field S_ID.uniqueID: DuckHas No or Same ID"},
      {"a missing action asset",
       {player},
       "scenes/Level_1_House.json: object player: PlayerInput asks for the action asset "
       "\"NoSuchActions\", which is not in input/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the case before it stored. Without this, its "menu.pingedAtFrame" or
    // "level.pingedAtFrame" could pass for a value of this run.
    fs::remove(dir_ / "prefs.db");
    json level = json::parse(SceneWithProbe("LevelProbe", "level"));
    for (const json& object : c.objects)
      level["objects"].push_back(object);
    WriteFile(dir_ / "data" / "scenes" / "Level_1_House.json", level.dump(2));
    const bool refused = c.problem != nullptr;
    EXPECT_EQ(Run(), refused ? duckhouse::kExitBadInput : duckhouse::kExitOk) << err_.str();
    const json report = Report();
    EXPECT_EQ(report["scene"], refused ? "Menu" : "Level_1_House");
    // The last step applies after 4 frames and one more follows, which makes 5. A refused level
    // does not cut this short.
    EXPECT_EQ(report["frame"], 5) << "the run went to its end";
    // The Ping stores 4 under exactly one of the two keys and the other stays at -1, so this pair
    // tells the scenes apart without trusting the report.
    EXPECT_EQ(Stored("menu.pingedAtFrame"), refused ? 4 : -1);
    EXPECT_EQ(Stored("level.pingedAtFrame"), refused ? -1 : 4);
    EXPECT_EQ(Stored("level.disabledAtFrame"), refused ? -1 : 5) << "the level was built";
    const std::string log = ReadFile(dir_ / "log.txt");
    if (refused) {
      EXPECT_THAT(log, HasSubstr(c.problem));
    }
    // Compares whether the text was found with whether it was expected, so a sound level that logs
    // this refusal fails as surely as a bad one that does not.
    EXPECT_EQ(log.find("Scene \"Level_1_House\" was not loaded: it breaks") != std::string::npos,
              refused)
        << log;
    EXPECT_EQ(err_.str().find("the scene \"Level_1_House\" the game asked for breaks the level's "
                              "rules") != std::string::npos,
              refused)
        << err_.str();
  }
}

}  // namespace
