/*
 * Takes a headless run from its options to an exit status, and holds the tables of runner services
 * and option checks that other code registers. RunPlay hands over to Run::Execute, which refuses
 * bad options, a bad script or an unusable log file before it installs the log sinks and calls
 * Play. Play checks the scenes, opens the preference store, then alternates script steps and
 * frames until a limit, a quit or a stop signal. The order at the end matters: Live report
 * sections, session quit, store flush, AfterQuit sections, services' Finish, session end, and only
 * then the final status.
 */
#include "game/runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "game/check_command.h"
#include "game/checked_scenes.h"
#include "game/escape.h"
#include "game/game_session.h"
#include "game/report.h"
#include "game/run_log.h"
#include "game/runner_services.h"
#include "game/script.h"
#include "game/stop_signals.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"

#ifndef DH_DATA_DIR
#error "DH_DATA_DIR must name the data folder the build knows"
#endif

namespace duckhouse {
namespace {

namespace fs = std::filesystem;

// A function-local static is built on first use, so a registration made by another file's static
// initialiser works whatever order the files are initialised in. OptionCheckTable relies on the
// same rule.
std::map<std::string, RunnerServiceFactory, std::less<>>& ServiceTable() {
  static std::map<std::string, RunnerServiceFactory, std::less<>> table;
  return table;
}

std::vector<RunnerOptionCheck>& OptionCheckTable() {
  static std::vector<RunnerOptionCheck> table;
  return table;
}

// Writes `text` to `path` through a temporary file in the same folder, so that a reader
// never sees half a report.
bool WriteWhole(const fs::path& path, const std::string& text, std::string& why) {
  fs::path temp = path;
  // Appended to the whole name, so "run.json" goes through "run.json.tmp". Sharing the folder
  // keeps the rename within one file system; a leftover file of that name is truncated.
  temp += ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      why = "cannot create " + temp.string();
      return false;
    }
    file << text;
    // Buffered text may fail only when it reaches the file, so the flush brings a write error out
    // before the rename replaces the old report.
    file.flush();
    if (!file) {
      why = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    why = fmt::format("cannot replace {}: {}", path.string(), ec.message());
    // The reason is already in `why`, so `ec` can be reused here and the result of the clean-up
    // ignored.
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// The folder a file option will be written into exists.
bool ParentExists(const fs::path& file) {
  std::error_code ec;
  const fs::path parent = file.parent_path();
  // A bare file name has an empty parent and means the current folder. With an error code, a
  // lookup that fails counts as "no folder" instead of throwing.
  return parent.empty() || fs::is_directory(parent, ec);
}

// Whether two paths name the same file: the same inode when both exist, else the same
// normalised absolute path (a file not made yet).
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    // Comparing the files themselves sees through symbolic and hard links, which a comparison of
    // paths could miss. If it fails, the path comparison below decides.
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return ca == cb;
}

// Why a script file cannot be read: missing, a folder, no permission, ...
std::string WhyUnreadable(const fs::path& path, int error) {
  // The file's type is looked at before the error number, because a folder may open without an
  // error and would then get only the vague last message. `error` is the errno the caller kept
  // from its attempt to open the file.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return "no such file";
  if (status.type() == fs::file_type::directory) return "it is a folder";
  if (error == EACCES) return "permission denied";
  return error != 0 ? std::strerror(error) : "it cannot be opened";
}

// An explicit frame count wins, then the default when there is no script. Otherwise the last step
// decides, so steps must be in frame order: a last step at frame 120 gives 121 frames, so that one
// frame runs after it applies, while a "quit" at 120 gives exactly 120.
std::uint64_t FrameLimit(const PlayOptions& options, const Script* script) {
  if (options.frames) return *options.frames;
  if (!script) return kDefaultFrames;
  if (script->steps.empty()) return 0;
  const ScriptStep& last = script->steps.back();
  return last.action == "quit" ? last.frame : last.frame + 1;
}

// One run, used once: the script, the failed steps and the stop signal build up in members that
// are not reset. The options and both streams are held by reference and must outlive it.
class Run {
 public:
  Run(const PlayOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  int Execute() {
    if (int status = CheckOptions(); status != kExitOk) return status;
    if (int status = ReadScript(); status != kExitOk) return status;
    if (int status = OpenLogFile(); status != kExitOk) return status;

    // Sinks join the engine log when built and leave it when destroyed, so the log is counted and
    // written only from here to the end of Execute. The counter is there even with --quiet, since
    // the report needs its numbers.
    CountingLogSink counter;
    std::unique_ptr<StreamLogSink> console;
    if (!options_.quiet) console = std::make_unique<StreamLogSink>(out_);
    // Not owning: CheckScenes uses it to mute the console sink, which lives only as long as this
    // call.
    console_ = console.get();
    std::unique_ptr<StreamLogSink> logFile;
    if (logStream_) logFile = std::make_unique<StreamLogSink>(*logStream_);

    const int status = Play(counter);
    // The flush makes a late write error visible. It turns a good run into a failure, but a status
    // that already tells of another problem is kept.
    if (logStream_) {
      logStream_->flush();
      if (!*logStream_) {
        err_ << "duckhouse: cannot write the log file " << options_.log->string() << '\n';
        return status == kExitOk ? kExitInternalFailure : status;
      }
    }
    return status;
  }

 private:
  int CheckOptions() {
    const double ft = options_.frameTime;
    // The finite test is needed for NaN, for which both comparisons are false and which would
    // otherwise pass.
    if (!std::isfinite(ft) || ft <= 0 || ft > kMaxFrameTime) {
      err_ << fmt::format("duckhouse: --frame-time must be more than 0 and at most {} seconds\n",
                          kMaxFrameTime);
      return kExitBadInput;
    }
    if (options_.screenWidth < 1 || options_.screenWidth > kMaxScreenSide ||
        options_.screenHeight < 1 || options_.screenHeight > kMaxScreenSide) {
      err_ << fmt::format("duckhouse: --screen must be W,H with each from 1 to {} pixels\n",
                          kMaxScreenSide);
      return kExitBadInput;
    }
    std::error_code ec;
    if (!fs::is_directory(options_.data, ec)) {
      err_ << "duckhouse: the data folder " << options_.data.string() << " does not exist\n";
      return kExitBadInput;
    }
    if (options_.report && !ParentExists(*options_.report)) {
      err_ << "duckhouse: the folder of the report file " << options_.report->string()
           << " does not exist\n";
      return kExitBadInput;
    }
    // Found here rather than when the report is written, after the whole run.
    if (options_.report && fs::is_directory(*options_.report, ec)) {
      err_ << "duckhouse: --report names a folder, not a file: " << options_.report->string()
           << '\n';
      return kExitBadInput;
    }
    for (const ScreenshotRequest& shot : options_.screenshots) {
      // "shot.png" has an empty parent path, which access() would reject, so it is checked as ".".
      const fs::path folder =
          shot.file.parent_path().empty() ? fs::path(".") : shot.file.parent_path();
      if (fs::is_directory(shot.file, ec) || !fs::is_directory(folder, ec) ||
          ::access(folder.c_str(), W_OK) != 0) {
        err_ << "duckhouse: --screenshot cannot write " << shot.file.string()
             << " (its folder is missing or not writable)\n";
        return kExitBadInput;
      }
    }
    if (options_.prefs && fs::is_directory(*options_.prefs, ec)) {
      err_ << "duckhouse: --prefs names a folder, not a store file: " << options_.prefs->string()
           << '\n';
      return kExitBadInput;
    }
    // Registered checks run in the order they were added; the first one to return a message
    // refuses the run, and an empty string means no objection.
    for (const RunnerOptionCheck& check : RunnerServices::OptionChecks()) {
      if (const std::string why = check(options_); !why.empty()) {
        err_ << "duckhouse: " << why << '\n';
        return kExitBadInput;
      }
    }
    if (auto problem = platform::PreferenceStore::PathProblem(StorePath())) {
      err_ << "duckhouse: --prefs: " << *problem << '\n';
      return kExitBadInput;
    }
    return CheckOutputs();
  }

  // The path checks and the opening of the store all ask here, so the path that was checked is the
  // one that gets opened.
  fs::path StorePath() const {
    return options_.prefs ? *options_.prefs : platform::DefaultPreferencePath();
  }

  // No output may overwrite the store or its companions: that would empty the save.
  int CheckOutputs() {
    const fs::path store = StorePath();
    fs::path wal = store, shm = store;
    // The suffix joins the file name itself: "save.db" gives "save.db-wal" and "save.db-shm".
    // Using `/` would name a file inside a folder instead.
    wal += "-wal";
    shm += "-shm";
    for (const auto& [option, path] : options_.Outputs()) {
      for (const fs::path& guarded : {store, wal, shm}) {
        if (!SameFile(path, guarded)) continue;
        err_ << "duckhouse: " << option << " " << path.string() << " names the preference store "
             << guarded.string() << "; give another file\n";
        return kExitBadInput;
      }
    }
    return kExitOk;
  }

  // Without a script this succeeds and leaves `script_` empty, so Play's step loop has nothing to
  // apply. A script with no steps is refused, and parse errors are all listed with their lines
  // rather than only the first.
  int ReadScript() {
    if (!options_.script) return kExitOk;
    const fs::path& path = *options_.script;
    std::error_code ec;
    // Cleared so that an error left by an earlier call is not blamed on this file, and copied
    // right after the open, before other calls can change it.
    errno = 0;
    std::ifstream in(path);
    const int error = errno;
    // The folder test is separate because opening a folder for reading can succeed on some
    // systems, with only the reads failing later.
    if (fs::is_directory(path, ec) || !in) {
      err_ << "duckhouse: cannot read the script " << path.string() << ": "
           << WhyUnreadable(path, error) << '\n';
      return kExitBadInput;
    }
    script_ = ParseScript(in, options_.frameTime, StepCheck{options_.data});
    if (script_.Ok() && script_.steps.empty()) {
      err_ << "duckhouse: the script " << path.string() << " has no steps; nothing was run\n";
      return kExitBadInput;
    }
    if (script_.Ok()) return kExitOk;
    for (const ScriptError& e : script_.errors)
      err_ << path.string() << ':' << e.line << ": " << e.message << '\n';
    err_ << "duckhouse: the script has " << script_.errors.size()
         << (script_.errors.size() == 1 ? " error" : " errors") << "; nothing was run\n";
    return kExitBadInput;
  }

  int OpenLogFile() {
    if (!options_.log) return kExitOk;
    // Opened before any scene is checked, so an unusable path stops the run early. It also empties
    // an existing file, even if the run is then refused by the scene checks.
    logStream_ = std::make_unique<std::ofstream>(*options_.log, std::ios::trunc);
    if (!*logStream_) {
      err_ << "duckhouse: cannot write the log file " << options_.log->string() << '\n';
      logStream_.reset();
      return kExitBadInput;
    }
    return kExitOk;
  }

  // Checks "Menu" and every scene the script loads before anything runs: bad scene data is
  // refused like a bad script, rather than found halfway through the run.
  int CheckScenes(platform::SceneLoader& loader) {
    std::vector<std::pair<std::string, int>> scenes = {{"Menu", 0}};
    for (const ScriptStep& step : script_.steps) {
      if (step.action != "load") continue;
      const std::string name = step.data["load"].get<std::string>();
      if (std::none_of(scenes.begin(), scenes.end(),
                       [&](const auto& s) { return s.first == name; }))
        scenes.emplace_back(name, step.line);
    }
    int status = kExitOk;
    // What the checks log goes to `err` once, not a second time through the console log.
    MutedSink muted(console_);
    for (const auto& [name, line] : scenes) {
      // A fresh capture for each scene ties the messages to the scene that caused them. The loop
      // goes on after a failure, so one attempt shows every scene that does not load.
      platform::LogCapture capture;
      if (loader.PrepareScene(name)) continue;
      for (const platform::LogEntry& entry : capture.Entries()) {
        if (entry.level != platform::LogLevel::Info) err_ << FormatLogEntry(entry) << '\n';
      }
      err_ << "duckhouse: the scene \"" << name << "\"";
      if (line > 0) err_ << " (loaded by line " << line << " of the script)";
      err_ << " could not be loaded from " << options_.data.string() << "; nothing was run\n";
      status = kExitBadInput;
    }
    // The rule checks below start only when every scene has loaded. They too go through all the
    // scenes before refusing.
    if (status != kExitOk) return status;
    // What `check` calls an error refuses the run too: the authoring rules over each scene
    // (one ID per S_ID, ...) and every action asset of the folder, not only a missing one.
    for (const auto& [name, line] : scenes) {
      const std::vector<std::string> errors = loader.CheckScene(name);
      for (const std::string& e : errors)
        err_ << EscapeControlCharacters(e) << '\n';
      if (errors.empty()) continue;
      err_ << "duckhouse: the scene \"" << name << "\" breaks the level's rules (see above)"
           << "; nothing was run\n";
      status = kExitBadInput;
    }
    if (status != kExitOk) return status;
    std::vector<std::string> names;
    for (const auto& scene : scenes)
      names.push_back(scene.first);
    const std::vector<std::string> missing = MissingActionAssets(options_.data, names);
    for (const std::string& line : missing)
      err_ << EscapeControlCharacters(line) << '\n';
    if (!missing.empty()) {
      err_ << "duckhouse: the data folder " << options_.data.string()
           << " lacks an action asset the scenes need; nothing was run\n";
      return kExitBadInput;
    }
    const std::vector<std::string> broken = BrokenActionAssets(options_.data);
    for (const std::string& line : broken)
      err_ << EscapeControlCharacters(line) << '\n';
    if (!broken.empty()) {
      err_ << "duckhouse: the data folder " << options_.data.string()
           << " holds an action asset that does not load; nothing was run\n";
      return kExitBadInput;
    }
    return kExitOk;
  }

  // The loader, the store, the checked scenes and the session are declared in this order so that
  // they are destroyed in reverse: the session is given references to the store and the scenes and
  // must go first.
  int Play(const CountingLogSink& counter) {
    platform::SceneLoader loader(options_.data);
    if (int status = CheckScenes(loader); status != kExitOk) return status;

    const fs::path prefsPath = StorePath();
    // Comes after CheckScenes, so a run refused for its scene data never opens the store.
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::Open(prefsPath);

    // The loads the game makes by itself meet the same rules as the ones checked above.
    CheckedScenes scenes(loader);
    std::unique_ptr<GameSession> session;
    // The session's constructor refuses a run by throwing RunRefused, which carries its own exit
    // status. Other exceptions pass on to RunPlay.
    try {
      session = std::make_unique<GameSession>(options_, *store, scenes);
    } catch (const RunRefused& refused) {
      err_ << "duckhouse: " << refused.what() << '\n';
      return refused.Status();
    }
    platform::Engine& engine = session->GetEngine();
    bool untilEnded = false;
    for (const auto& service : session->Services())
      untilEnded = untilEnded || service->RunsUntilEnded();
    // From here on, a return made before the end of the run calls End on the session first.
    if (!session->LoadScene("Menu")) {
      session->End();
      err_ << "duckhouse: the scene \"Menu\" could not be loaded from " << options_.data.string()
           << " (the log says why)\n";
      return kExitBadInput;
    }

    // A service that runs until ended lifts the usual limit only when neither --frames nor a
    // script sets one.
    const std::uint64_t limit = untilEnded && !options_.frames && !options_.script
                                    ? kMaxStepFrame
                                    : FrameLimit(options_, options_.script ? &script_ : nullptr);
    for (const ScreenshotRequest& shot : options_.screenshots) {
      // Screenshot frames count from 1, so the limit itself is still allowed: with a limit of 600,
      // frame 600 passes and 601 is refused.
      if (shot.frame > limit) {
        session->End();
        err_ << fmt::format(
            "duckhouse: --screenshot at frame {} is past the last frame of the run ({}); nothing "
            "was run\n",
            shot.frame, limit);
        return kExitBadInput;
      }
    }
    std::uint64_t framesRun = 0;
    std::size_t next = 0;
    bool quit = false;
    const auto& steps = script_.steps;
    for (;;) {
      // Every service gets its call even after one has asked to stop, which is why the loop does
      // not break early. The stop then comes before any script step due at this point.
      for (const auto& service : session->Services()) {
        if (!service->BetweenFrames()) quit = true;
      }
      if (quit) break;
      // A step for frame N applies once N frames have run, before the next one. At the limit only
      // a "quit" still applies: with --frames 600, a "load" at 600 is left over, but a "quit" at
      // 600 ends the run normally.
      while (next < steps.size() && steps[next].frame <= framesRun &&
             (framesRun < limit || steps[next].action == "quit")) {
        const ScriptStep& step = steps[next++];
        StepContext context{engine, step.line, false, {}};
        step.handler->apply(step.data, context);
        // A failed step does not stop the run. Its messages are kept with the line number for the
        // report and for the exit status.
        for (std::string& message : context.failures)
          failed_.push_back({step.line, std::move(message)});
        // Leaves the later steps of the same frame unapplied; `quit` also keeps them out of the
        // warning about steps not run.
        if (context.quit) {
          quit = true;
          break;
        }
      }
      if (quit || framesRun >= limit) break;
      // Polled once per frame, between frames, so a stop never cuts a frame short and still goes
      // through the quit, the saving and the report below.
      if (const int signal = StopSignalReceived(); signal != 0) {
        stopSignal_ = signal;
        platform::Log::Warning(fmt::format("Stopped by {} after {} frames; ending as a quit does",
                                           signal == SIGINT ? "Ctrl-C" : "SIGTERM", framesRun));
        break;
      }
      // A service may replace the fixed frame time for this frame; when several do, the last in
      // the list wins.
      double seconds = options_.frameTime;
      for (const auto& service : session->Services()) {
        if (const std::optional<double> s = service->FrameSeconds()) seconds = *s;
      }
      session->RunFrame(seconds);
      ++framesRun;
    }
    // Only the frame limit leaves steps behind unexpectedly, so a quit or a signal gives no
    // warning. It is logged before the report is gathered, so the counts include it.
    if (const std::size_t left = steps.size() - next; left > 0 && !quit && !stopSignal_) {
      platform::Log::Warning(fmt::format(
          "{} script step{} after the frame limit of {} were not run (the first on line {})", left,
          left == 1 ? "" : "s", limit, steps[next].line));
    }

    ReportBuilder report;
    // Taken before the session quits, so both passes of the report and the summary give the same
    // figures.
    const std::uint64_t frames = engine.GetTime().frameCount;
    const double seconds = engine.GetTime().time;
    const std::vector<StepFailure>* failed = options_.script ? &failed_ : nullptr;
    report.Gather(ReportPhase::Live,
                  ReportContext{engine, store.get(), frames, seconds, counter.Counts(), failed});
    session->Quit();
    // The game flushes on each save; this also keeps what was written straight to the store.
    store->Flush();
    // The counts are read again, so this pass also covers what was logged during the quit and the
    // flush.
    report.Gather(ReportPhase::AfterQuit,
                  ReportContext{engine, store.get(), frames, seconds, counter.Counts(), failed});
    // Services say what they owed the run (screenshots) while they are still there.
    bool servicesDone = true;
    // All services are asked, even after one has failed, so each can give its reason.
    for (const auto& service : session->Services()) {
      std::string why;
      if (!service->Finish(why)) {
        err_ << "duckhouse: " << why << '\n';
        servicesDone = false;
      }
    }
    session->End();

    // Later problems overwrite this status rather than add to it. A refused scene is tested last,
    // so its bad-input status wins over a plain failure, and a stop signal overrides them all at
    // the return.
    int status = servicesDone ? kExitOk : kExitFailed;
    // Built even without --report, because the summary takes the scene and the ducks from it.
    const nlohmann::ordered_json result = report.Finish();
    if (options_.report) {
      std::string why;
      if (!WriteWhole(*options_.report, result.dump(2) + "\n", why)) {
        err_ << "duckhouse: cannot write the report: " << why << '\n';
        status = kExitFailed;
      }
    }
    // Said even with --quiet: the player must know that progress was lost.
    const bool saved = store->IsPersistent() && store->AllSaved();
    if (!saved) {
      err_ << "duckhouse: some values could not be saved to the preference store "
           << prefsPath.string() << " (the log says why); this run's progress is lost\n";
      status = kExitFailed;
    }
    if (!failed_.empty()) {
      // Only the first failure is spelled out here, after the total count.
      err_ << fmt::format("duckhouse: {} script step{} failed (the first on line {}: {})\n",
                          failed_.size(), failed_.size() == 1 ? "" : "s", failed_.front().line,
                          failed_.front().message);
      status = kExitFailed;
    }
    for (const std::string& name : scenes.Refused()) {
      err_ << "duckhouse: the scene \"" << EscapeControlCharacters(name)
           << "\" the game asked for breaks the level's rules (the log says why); it was not loaded"
           << " and the run went on in the scene it was in\n";
      status = kExitBadInput;
    }
    if (!options_.quiet) out_ << Summary(result, frames, seconds, prefsPath, saved) << '\n';
    if (stopSignal_ != 0) return ExitStatusForSignal(stopSignal_);
    return status;
  }

  // Sections can be absent from a report, so the scene and the ducks are added only when present
  // and of the expected type. A run may read: Ran 600 frames (10.0 s of play), ended in "Menu";
  // save: prefs.db.
  static std::string Summary(const nlohmann::ordered_json& report, std::uint64_t frames,
                             double seconds, const fs::path& store, bool saved) {
    std::string text =
        fmt::format("Ran {} frame{} ({:.1f} s of play)", frames, frames == 1 ? "" : "s", seconds);
    if (auto scene = report.find("scene"); scene != report.end() && scene->is_string())
      text += fmt::format(", ended in \"{}\"", scene->get<std::string>());
    if (auto ducks = report.find("ducks"); ducks != report.end() && ducks->is_object())
      text += fmt::format("; ducks found: {} of {}", ducks->value("collected", 0),
                          ducks->value("total", 0));
    text += fmt::format("; save: {}{}", store.string(), saved ? "" : " (not saved)");
    return text;
  }

  const PlayOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  Script script_;
  std::unique_ptr<std::ofstream> logStream_;
  // Null with --quiet, in which case MutedSink does nothing.
  StreamLogSink* console_ = nullptr;
  std::vector<StepFailure> failed_;
  int stopSignal_ = 0;
};

}  // namespace

// Accepts decimal digits only, up to kMaxFrames; on failure `why` holds a message for the user.
// The floating-point parse below serves only to pick the wording and never gives the result.
std::optional<std::uint64_t> ParseFrameCount(std::string_view text, std::string& why) {
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    // Say "too large" for a number that is whole but big (1e23), and what is wrong otherwise.
    char* end = nullptr;
    // strtod needs a terminated string, which a view does not promise.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text must be consumed, and hexadecimal forms such as 0x10, which strtod also
    // takes, are ruled out because only decimal is offered.
    const bool number = !copy.empty() && end == copy.c_str() + copy.size() &&
                        copy.find_first_of("xXpP") == std::string::npos;
    if (number && value > static_cast<double>(kMaxFrames) && std::floor(value) == value) {
      why = fmt::format("{} is too large (at most {})", copy, kMaxFrames);
    } else if (number && value < 0) {
      why = fmt::format("{} is negative: give a whole number of frames, 0 or more", copy);
    } else {
      why = fmt::format("\"{}\" is not a whole number of frames in decimal digits", copy);
    }
    return std::nullopt;
  }
  std::uint64_t n = 0;
  for (char c : text) {
    // Tested before multiplying, so `n` cannot overflow. If the maximum were 100, then after "10"
    // the digit 1 gives (100 - 1) / 10 = 9, less than 10, and 101 is refused, while the digit 0
    // gives 10 and 100 passes.
    if (n > (kMaxFrames - static_cast<std::uint64_t>(c - '0')) / 10) {
      why = fmt::format("{} is too large (at most {})", text, kMaxFrames);
      return std::nullopt;
    }
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// Returns an empty string on success, else the message; `out` is written only on success. The
// first colon splits the text, so "60:shots/a.png" is frame 60 and the file may contain colons
// itself.
std::string ParseScreenshotSpec(const std::string& spec, ScreenshotRequest& out) {
  const std::size_t colon = spec.find(':');
  if (colon == std::string::npos)
    return fmt::format("--screenshot \"{}\" is not FRAME:FILE.png", spec);
  std::string why;
  const std::optional<std::uint64_t> frame =
      ParseFrameCount(std::string_view(spec).substr(0, colon), why);
  if (!frame || *frame == 0)
    return fmt::format("--screenshot \"{}\": FRAME must be a whole number from 1", spec);
  const fs::path file = spec.substr(colon + 1);
  // The extension is compared exactly, so ".PNG" is refused. A file named just ".png" is refused
  // too, since a leading dot starts a name and not an extension.
  if (file.empty() || file.filename().empty() || file.extension() != ".png")
    return fmt::format("--screenshot \"{}\": FILE must name a .png file", spec);
  out.frame = *frame;
  out.file = file;
  return {};
}

fs::path DefaultDataDir() {
  return fs::path(DH_DATA_DIR);
}

std::optional<std::pair<int, int>> ParseScreenSize(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // A side is 1 to 5 digits with no sign or spaces, from 1 to kMaxScreenSide.
  const auto side = [](std::string_view digits) -> int {
    // Zero stands for a bad side. At most five digits means at most 99999, which cannot overflow
    // an int. In "1280,720,1" the height part is "720,1", whose comma makes it 0.
    if (digits.empty() || digits.size() > 5) return 0;
    int value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    return value <= kMaxScreenSide ? value : 0;
  };
  const int width = side(text.substr(0, comma));
  const int height = side(text.substr(comma + 1));
  if (width < 1 || height < 1) return std::nullopt;
  return std::pair{width, height};
}

// The name is copied out first because the factory is moved in the same call that needs the key. A
// second factory of the same name replaces the first. The result is always true, so that a static
// variable can be initialised with the call.
bool RunnerServices::Register(RunnerServiceFactory factory) {
  std::string name = factory.name;
  ServiceTable().insert_or_assign(std::move(name), std::move(factory));
  return true;
}

// The pointers go into the table's own nodes, which stay in place when others are added. The
// stable sort keeps factories of equal order in name order, as the map lists them.
std::vector<const RunnerServiceFactory*> RunnerServices::All() {
  std::vector<const RunnerServiceFactory*> all;
  for (const auto& [name, factory] : ServiceTable())
    all.push_back(&factory);
  std::stable_sort(all.begin(), all.end(),
                   [](const auto* a, const auto* b) { return a->order < b->order; });
  return all;
}

// Checks have no name, so unlike a service, one added twice runs twice.
bool RunnerServices::AddOptionCheck(RunnerOptionCheck check) {
  OptionCheckTable().push_back(std::move(check));
  return true;
}

const std::vector<RunnerOptionCheck>& RunnerServices::OptionChecks() {
  return OptionCheckTable();
}

// The last stop for exceptions: any that leaves Execute becomes a message and the internal-failure
// status. Unwinding destroys the sinks, which takes them off the engine log.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  try {
    return Run(options, out, err).Execute();
  } catch (const std::exception& e) {
    err << "duckhouse: internal failure: " << e.what() << '\n';
  } catch (...) {
    err << "duckhouse: internal failure\n";
  }
  return kExitInternalFailure;
}

}  // namespace duckhouse
