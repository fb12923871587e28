#include "game/runner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/save_store.h"
#include "game/report.h"
#include "game/run_log.h"
#include "game/runner_services.h"
#include "game/script.h"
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

std::map<std::string, RunnerServiceFactory, std::less<>>& ServiceTable() {
  static std::map<std::string, RunnerServiceFactory, std::less<>> table;
  return table;
}

// Binds the game's SaveStore to the run's store for as long as it lives.
class SaveStoreBinding {
 public:
  explicit SaveStoreBinding(platform::PreferenceStore* store) { SaveStore::SetStore(store); }
  ~SaveStoreBinding() { SaveStore::SetStore(nullptr); }
  SaveStoreBinding(const SaveStoreBinding&) = delete;
  SaveStoreBinding& operator=(const SaveStoreBinding&) = delete;
};

// Writes `text` to `path` through a temporary file in the same folder, so that a reader
// never sees half a report.
bool WriteWhole(const fs::path& path, const std::string& text, std::string& why) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      why = "cannot create " + temp.string();
      return false;
    }
    file << text;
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
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// The folder a file option will be written into exists.
bool ParentExists(const fs::path& file) {
  std::error_code ec;
  const fs::path parent = file.parent_path();
  return parent.empty() || fs::is_directory(parent, ec);
}

std::uint64_t FrameLimit(const PlayOptions& options, const Script* script) {
  if (options.frames) return *options.frames;
  if (!script) return kDefaultFrames;
  if (script->steps.empty()) return 0;
  const ScriptStep& last = script->steps.back();
  return last.action == "quit" ? last.frame : last.frame + 1;
}

// The engine and the services of one run, ended in the order services expect: the engine
// quits (components disabled and destroyed), then the services go, newest first, then the
// engine. Also on the way out of an exception.
struct Session {
  std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
  std::vector<std::unique_ptr<RunnerService>> services;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() { End(); }

  void End() {
    if (!engine) return;
    engine->Quit();
    while (!services.empty())
      services.pop_back();
    engine.reset();
  }
};

class Run {
 public:
  Run(const PlayOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  int Execute() {
    if (int status = CheckOptions(); status != kExitOk) return status;
    if (int status = ReadScript(); status != kExitOk) return status;
    if (int status = OpenLogFile(); status != kExitOk) return status;

    CountingLogSink counter;
    std::unique_ptr<StreamLogSink> console;
    if (!options_.quiet) console = std::make_unique<StreamLogSink>(out_);
    std::unique_ptr<StreamLogSink> logFile;
    if (logStream_) logFile = std::make_unique<StreamLogSink>(*logStream_);

    const int status = Play(counter);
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
    if (options_.prefs && fs::is_directory(*options_.prefs, ec)) {
      err_ << "duckhouse: --prefs names a folder, not a store file: " << options_.prefs->string()
           << '\n';
      return kExitBadInput;
    }
    return kExitOk;
  }

  int ReadScript() {
    if (!options_.script) return kExitOk;
    const fs::path& path = *options_.script;
    std::error_code ec;
    std::ifstream in(path);
    if (fs::is_directory(path, ec) || !in) {
      err_ << "duckhouse: cannot read the script " << path.string() << '\n';
      return kExitBadInput;
    }
    script_ = ParseScript(in, options_.frameTime, StepCheck{options_.data});
    if (script_.Ok()) return kExitOk;
    for (const ScriptError& e : script_.errors)
      err_ << path.string() << ':' << e.line << ": " << e.message << '\n';
    err_ << "duckhouse: the script has " << script_.errors.size()
         << (script_.errors.size() == 1 ? " error" : " errors") << "; nothing was run\n";
    return kExitBadInput;
  }

  int OpenLogFile() {
    if (!options_.log) return kExitOk;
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
    for (const auto& [name, line] : scenes) {
      platform::LogCapture capture;
      if (loader.PrepareScene(name)) continue;
      for (const platform::LogEntry& entry : capture.Entries()) {
        if (entry.level == platform::LogLevel::Error) err_ << entry.text << '\n';
      }
      err_ << "duckhouse: the scene \"" << name << "\"";
      if (line > 0) err_ << " (loaded by line " << line << " of the script)";
      err_ << " could not be loaded from " << options_.data.string() << "; nothing was run\n";
      status = kExitBadInput;
    }
    return status;
  }

  int Play(const CountingLogSink& counter) {
    platform::SceneLoader loader(options_.data);
    if (int status = CheckScenes(loader); status != kExitOk) return status;

    const fs::path prefsPath = options_.prefs ? *options_.prefs : platform::DefaultPreferencePath();
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::Open(prefsPath);
    SaveStoreBinding binding(store.get());

    Session session;
    platform::Engine& engine = *session.engine;
    engine.SetService<platform::PreferenceStore>(store.get());
    engine.SetSceneSource(&loader);
    RunSetup setup{engine, options_, *store};
    for (const RunnerServiceFactory* factory : RunnerServices::All()) {
      if (!factory->create) continue;
      if (auto service = factory->create(setup)) session.services.push_back(std::move(service));
    }

    engine.RunStartupHooks();
    if (!engine.LoadSceneNow("Menu")) {
      session.End();
      err_ << "duckhouse: the scene \"Menu\" could not be loaded from " << options_.data.string()
           << " (the log says why)\n";
      return kExitBadInput;
    }

    const std::uint64_t limit = FrameLimit(options_, options_.script ? &script_ : nullptr);
    std::uint64_t framesRun = 0;
    std::size_t next = 0;
    bool quit = false;
    const auto& steps = script_.steps;
    for (;;) {
      while (next < steps.size() && steps[next].frame <= framesRun &&
             (framesRun < limit || steps[next].action == "quit")) {
        const ScriptStep& step = steps[next++];
        StepContext context{engine, step.line};
        step.handler->apply(step.data, context);
        if (context.quit) {
          quit = true;
          break;
        }
      }
      if (quit || framesRun >= limit) break;
      engine.Tick(options_.frameTime);
      ++framesRun;
    }
    if (const std::size_t left = steps.size() - next; left > 0 && !quit) {
      platform::Log::Warning(fmt::format(
          "{} script step{} after the frame limit of {} were not run (the first on line {})", left,
          left == 1 ? "" : "s", limit, steps[next].line));
    }

    ReportBuilder report;
    const std::uint64_t frames = engine.GetTime().frameCount;
    const double seconds = engine.GetTime().time;
    report.Gather(ReportPhase::Live,
                  ReportContext{engine, store.get(), frames, seconds, counter.Counts()});
    engine.Quit();
    // The game flushes on each save; this also keeps what was written straight to the store.
    store->Flush();
    report.Gather(ReportPhase::AfterQuit,
                  ReportContext{engine, store.get(), frames, seconds, counter.Counts()});
    session.End();

    if (options_.report) {
      std::string why;
      if (!WriteWhole(*options_.report, report.Finish().dump(2) + "\n", why)) {
        err_ << "duckhouse: cannot write the report: " << why << '\n';
        return kExitInternalFailure;
      }
    }
    return kExitOk;
  }

  const PlayOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  Script script_;
  std::unique_ptr<std::ofstream> logStream_;
};

}  // namespace

fs::path DefaultDataDir() {
  return fs::path(DH_DATA_DIR);
}

std::optional<std::pair<int, int>> ParseScreenSize(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // A side is 1 to 5 digits with no sign or spaces, from 1 to kMaxScreenSide.
  const auto side = [](std::string_view digits) -> int {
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

bool RunnerServices::Register(RunnerServiceFactory factory) {
  std::string name = factory.name;
  ServiceTable().insert_or_assign(std::move(name), std::move(factory));
  return true;
}

std::vector<const RunnerServiceFactory*> RunnerServices::All() {
  std::vector<const RunnerServiceFactory*> all;
  for (const auto& [name, factory] : ServiceTable())
    all.push_back(&factory);
  std::stable_sort(all.begin(), all.end(),
                   [](const auto* a, const auto* b) { return a->order < b->order; });
  return all;
}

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
