// The `duckhouse` executable: the command line and the verbs behind it.
//
//   duckhouse [play] [--headless | --window] [--script FILE] [--frames N] [--frame-time S]
//                    [--prefs PATH] [--data DIR] [--report FILE] [--log FILE] [--quiet]
//                    [--screen W,H] [--local-time "YYYY-MM-DD HH:MM:SS"]
//                    [--screenshot FRAME:FILE.png]...
//                    [--display MODES] [--screen-mode N] [--audio-out FILE.wav] [--language zh|en]
//   duckhouse check [--data DIR]
//   duckhouse prefs (list | get KEY | set KEY (--int|--float|--text) VALUE | delete KEY)
//                   [--prefs PATH]          (a KEY starting with '-' goes after `--`)
//
// No verb means play. Exit status: 0 done; 1 the run ended but something failed (a failed
// step, values that could not be saved, a screenshot not written, an internal failure); 2 bad
// arguments, script or data; 3 no window or GL context; 130 / 143 after a clean stop on
// Ctrl-C / SIGTERM. The command line library is used here only: it is slow to compile.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "game/check_command.h"
#include "game/prefs_command.h"
#include "game/runner.h"
#include "game/stop_signals.h"

namespace {

// Whether the first argument leaves the verb out: nothing, or an option of `play`.
bool ImpliesPlay(int argc, char** argv) {
  if (argc < 2) return true;
  const std::string first = argv[1];
  return first.size() > 1 && first[0] == '-' && first != "-h" && first != "--help";
}

int Main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  if (ImpliesPlay(argc, argv)) {
    args.insert(args.begin(), "play");
  } else if (args[0] != "play" && args[0] != "check" && args[0] != "prefs" && args[0] != "-h" &&
             args[0] != "--help") {
    std::cerr << "duckhouse: unknown verb \"" << args[0]
              << "\" (play, check or prefs; --help says more)\n";
    return duckhouse::kExitBadInput;
  }
  // CLI11 takes the arguments in reverse order.
  std::vector<std::string> reversed(args.rbegin(), args.rend());

  CLI::App app{"Duck House: a first-person duck-collecting game", "duckhouse"};
  app.require_subcommand(1);

  duckhouse::PlayOptions play;
  std::string script, prefs, data, report, log;
  std::string frames;
  CLI::App* playCmd = app.add_subcommand("play", "Boot, load the menu and play (the default)");
  bool headless = false, window = false;
  auto* headlessFlag =
      playCmd->add_flag("--headless", headless, "Run without a window (the default)");
  auto* windowFlag = playCmd->add_flag("--window", window, "Play in a window: mouse and keyboard");
  headlessFlag->excludes(windowFlag);
  std::vector<std::string> screenshots;
  playCmd
      ->add_option("--screenshot", screenshots,
                   "Write a PNG of the screen once FRAME frames have run (repeatable)")
      ->type_name("FRAME:FILE.png")
      ->allow_extra_args(false);
  playCmd->add_option("--script", script, "Input script: JSON Lines, one step a line");
  playCmd->add_option("--frames", frames,
                      "Frames to run (default: until the script ends, or 600 without one)");
  playCmd->add_option("--frame-time", play.frameTime,
                      "Seconds per frame (default 1/60; a window played without a script "
                      "follows the clock)");
  playCmd->add_option("--prefs", prefs, "Preference store file (default: the user's store)");
  playCmd->add_option("--data", data, "Data folder (default: the build's data folder)");
  playCmd->add_option("--report", report, "Write the run report (JSON) to this file");
  playCmd->add_option("--log", log, "Write the log to this file");
  playCmd->add_flag("--quiet", play.quiet, "No log on the console");
  playCmd->add_flag("--touch", play.touch,
                    "The mouse stands in for a finger: the left button puts it down");
  playCmd
      ->add_option("--language", play.language,
                   "zh plays in Simplified Chinese from the translation table (the default); en "
                   "plays untranslated")
      ->check(CLI::IsMember({"zh", "en"}));
  std::string screen, localTime;
  playCmd->add_option("--screen", screen, "Screen size in pixels, W,H (default 1920,1080)");
  playCmd->add_option("--local-time", localTime,
                      "Start the local wall clock at \"YYYY-MM-DD HH:MM:SS\", then advance it "
                      "with game time (default: the device's clock)");
  playCmd->add_option("--reward-delay", play.rewardDelay,
                      "Seconds of game time until a rewarded video grants its reward (default 2)");
  std::string display, audioOut;
  std::int64_t screenMode = -1;
  playCmd->add_option("--display", display,
                      "Staged display modes WxH@HZ, comma-separated; '*' marks the current one");
  playCmd->add_option("--screen-mode", screenMode,
                      "Staged screen mode: 0 exclusive full screen, 1 full-screen window, "
                      "2 maximized window, 3 windowed (default)");
  playCmd->add_option("--audio-out", audioOut, "Write the run's mixed sound to this WAVE file");

  std::string checkData;
  CLI::App* checkCmd = app.add_subcommand(
      "check", "Validate every scene, template and input action asset (input/) of the data folder");
  checkCmd->add_option("--data", checkData, "Data folder (default: the build's data folder)");

  // `prefs` takes each verb as a subcommand with its own help. Options given after a verb's
  // arguments (--prefs) fall through to `prefs`; after `--`, a key may start with '-'.
  PrefsCommandArgs prefsArgs;
  std::string prefsPath;
  CLI::App* prefsCmd =
      app.add_subcommand("prefs", "Inspect and edit a preference store: list, get, set, delete");
  prefsCmd->add_option("--prefs", prefsPath, "Preference store file (default: the user's store)");
  std::string getKey, setKey, deleteKey;
  std::string intValue, floatValue, textValue;
  CLI::App* listCmd =
      prefsCmd->add_subcommand("list", "Print every key: KEY <tab> KIND <tab> VALUE");
  CLI::App* getCmd = prefsCmd->add_subcommand("get", "Print the value of KEY");
  getCmd->add_option("key", getKey, "The key (one starting with '-' goes last, after --)")
      ->required();
  CLI::App* setCmd = prefsCmd->add_subcommand(
      "set", "Store VALUE under KEY; the kind (--int, --float or --text) is required");
  setCmd->add_option("key", setKey, "The key (one starting with '-' goes last, after --)")
      ->required();
  // The kind options take the value, so that a value may start with '-' ("-5", "-x").
  auto* intOption = setCmd->add_option("--int", intValue, "Store VALUE as a 32-bit int");
  auto* floatOption = setCmd->add_option("--float", floatValue, "Store VALUE as a 32-bit float");
  auto* textOption = setCmd->add_option("--text", textValue, "Store VALUE as text");
  intOption->excludes(floatOption)->excludes(textOption);
  floatOption->excludes(textOption);
  CLI::App* deleteCmd = prefsCmd->add_subcommand("delete", "Remove KEY from the store");
  deleteCmd->add_option("key", deleteKey, "The key (one starting with '-' goes last, after --)")
      ->required();
  for (CLI::App* verb : {listCmd, getCmd, setCmd, deleteCmd})
    verb->fallthrough();

  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // Help is a success; everything else is a bad argument.
    return app.exit(e) == 0 ? duckhouse::kExitOk : duckhouse::kExitBadInput;
  }

  if (*playCmd) {
    if (!script.empty()) play.script = script;
    if (playCmd->count("--frames") > 0) {
      std::string why;
      const std::optional<std::uint64_t> n = duckhouse::ParseFrameCount(frames, why);
      if (!n) {
        std::cerr << "--frames: " << why << "\nRun with --help for more information.\n";
        return duckhouse::kExitBadInput;
      }
      play.frames = *n;
    }
    if (!prefs.empty()) play.prefs = prefs;
    if (!data.empty()) play.data = data;
    if (!report.empty()) play.report = report;
    if (!log.empty()) play.log = log;
    play.headless = !window;
    for (const std::string& spec : screenshots) {
      duckhouse::ScreenshotRequest shot;
      if (std::string why = duckhouse::ParseScreenshotSpec(spec, shot); !why.empty()) {
        std::cerr << "duckhouse: " << why << '\n';
        return duckhouse::kExitBadInput;
      }
      play.screenshots.push_back(shot);
    }
    if (playCmd->count("--screen") > 0) {
      const auto size = duckhouse::ParseScreenSize(screen);
      if (!size) {
        std::cerr << "duckhouse: --screen must be W,H with each from 1 to "
                  << duckhouse::kMaxScreenSide << " pixels, not \"" << screen << "\"\n";
        return duckhouse::kExitBadInput;
      }
      play.screenWidth = size->first;
      play.screenHeight = size->second;
    }
    if (playCmd->count("--local-time") > 0) {
      play.localTime = platform::LocalDateTime::Parse(localTime);
      if (!play.localTime) {
        std::cerr << "duckhouse: --local-time must be a date and time \"YYYY-MM-DD HH:MM:SS\", "
                     "not \""
                  << localTime << "\"\n";
        return duckhouse::kExitBadInput;
      }
    }
    if (!std::isfinite(play.rewardDelay) || play.rewardDelay < 0 || play.rewardDelay > 86400) {
      std::cerr << "duckhouse: --reward-delay must be a number of seconds from 0 to 86400\n";
      return duckhouse::kExitBadInput;
    }
    if (playCmd->count("--display") > 0) play.display = display;
    if (playCmd->count("--screen-mode") > 0) play.screenMode = screenMode;
    if (playCmd->count("--audio-out") > 0) play.audioOut = audioOut;
    duckhouse::InstallStopSignals();
    return duckhouse::RunPlay(play, std::cout, std::cerr);
  }
  if (*checkCmd) {
    const std::filesystem::path dir =
        checkData.empty() ? duckhouse::DefaultDataDir() : std::filesystem::path(checkData);
    return RunCheckCommand(dir, std::cout);
  }
  const std::pair<CLI::App*, const std::string*> verbs[] = {
      {listCmd, nullptr}, {getCmd, &getKey}, {setCmd, &setKey}, {deleteCmd, &deleteKey}};
  for (const auto& [verb, key] : verbs) {
    if (!*verb) continue;
    prefsArgs.verb = verb->get_name();
    if (key) prefsArgs.key = *key;
  }
  if (prefsArgs.verb.empty()) {
    std::cerr
        << "duckhouse prefs: give a verb: list, get, set or delete (prefs --help says more)\n";
    return duckhouse::kExitBadInput;
  }
  const std::pair<CLI::Option*, std::pair<platform::PreferenceKind, const std::string*>> kinds[] = {
      {intOption, {platform::PreferenceKind::Int, &intValue}},
      {floatOption, {platform::PreferenceKind::Float, &floatValue}},
      {textOption, {platform::PreferenceKind::Text, &textValue}},
  };
  for (const auto& [option, kind] : kinds) {
    if (option->count() == 0) continue;
    prefsArgs.kind = kind.first;
    prefsArgs.value = *kind.second;
  }
  prefsArgs.path = prefsPath;
  return RunPrefsCommand(prefsArgs, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "duckhouse: internal failure: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "duckhouse: internal failure\n";
  }
  return duckhouse::kExitInternalFailure;
}
