// The screen-and-quality and audio services of a run, the settings manager's binding to
// them, the `--display`, `--screen-mode` and `--audio-out` options, and the report's
// "settings" and "audio" sections.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/report.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/display/display.h"
#include "platform/display/sdl_display.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/enum_names.h"
#include "platform/render/screen.h"
#include "settings/game_settings_manager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Owns the run's display and lends it to the engine as its Display service for as long as this
// object lives. The constructor sets resolutions and mode before it publishes the display, so
// whoever looks it up finds it configured.
class DisplayService final : public duckhouse::RunnerService {
 public:
  DisplayService(platform::Engine& engine, const duckhouse::PlayOptions& options)
      : engine_(engine) {
    std::string why;
    // The default is wrapped in an optional to give both branches one type. An unreadable option
    // leaves spec empty and the display's resolutions untouched.
    const auto spec = options.display ? platform::ParseDisplaySpec(*options.display, why)
                                      : std::optional(platform::DefaultDisplaySpec());
    if (spec) {  // checked before the run
      display_.SetSupportedResolutions(spec->resolutions);
      display_.SetCurrentResolution(spec->current);
    }
    if (options.screenMode) {
      if (auto mode = platform::FullScreenModeOf(*options.screenMode))
        display_.SetScreenMode(*mode);
    }
    // The window is the run's screen; outside windowed mode it fills the display.
    int width = platform::Screen::Of(engine).Width();
    int height = platform::Screen::Of(engine).Height();
    // This reads the mode and resolution set above, so it must follow them. With a 1280x720 screen
    // and a current resolution of 1920x1080, windowed mode keeps 1280x720 and the other modes take
    // 1920x1080.
    if (display_.ScreenMode() != platform::FullScreenMode::Windowed) {
      width = display_.CurrentResolution().width;
      height = display_.CurrentResolution().height;
    }
    display_.SetWindowSize(width, height);
    // The engine receives a plain pointer to a member, which the destructor has to withdraw before
    // display_ is gone.
    engine_.SetService<platform::Display>(&display_);
    // In a window the choices take effect on it once the renderer has made it.
    if (!options.headless) link_ = std::make_unique<platform::SdlWindowLink>(engine_, display_);
  }
  ~DisplayService() override {
    // The link was built on the engine and display_, so it goes while both are still in place.
    // Clearing the service afterwards keeps later lookups from returning a dead display.
    link_.reset();
    engine_.SetService<platform::Display>(nullptr);
  }

  // Static so that it can judge the options without a DisplayService. It applies the same parsers
  // as the constructor, which has no way to report a bad value and just skips it.
  static std::string Check(const duckhouse::PlayOptions& options) {
    std::string why;
    if (options.display && !platform::ParseDisplaySpec(*options.display, why))
      return "--display: " + why;
    if (options.screenMode && !platform::FullScreenModeOf(*options.screenMode))
      return fmt::format("--screen-mode must be 0 (exclusive full screen) to 3 (windowed), not {}",
                         *options.screenMode);
    return {};
  }

 private:
  platform::Engine& engine_;
  platform::Display display_;
  std::unique_ptr<platform::SdlWindowLink> link_;
};

// Owns the audio system and its outputs, and binds the settings manager to the preference store,
// the display and this audio system. The system gets plain pointers to the outputs, while
// ownership stays with the members here.
class AudioService final : public duckhouse::RunnerService {
 public:
  AudioService(platform::Engine& engine, const duckhouse::PlayOptions& options,
               platform::PreferenceStore& store)
      : system_(engine, options.data / "audio") {
    if (options.audioOut) {
      file_ = std::make_unique<platform::WavFileOutput>(*options.audioOut);
      system_.AddOutput(file_.get());
    }
    // Only a window run plays on a device; a headless one opens none.
    if (!options.headless) {
      device_ = std::make_unique<platform::SdlAudioOutput>();
      // A device that fails to open does not stop the run: it is not added as an output, and a
      // file output keeps working.
      if (device_->Open()) system_.AddOutput(device_.get());
    }
    // The manager is reached through static functions, so it is reset before it gets this run's
    // parts. The Display lookup needs DisplayService to be in place already; that service is
    // registered with the lower order, 160 against 170.
    GameSettingsManager::Reset();
    GameSettingsManager::SetPlatform({&store, engine.Service<platform::Display>(), &system_});
  }
  ~AudioService() override {
    // The binding holds a pointer to system_, so it is dropped before anything here is torn down.
    GameSettingsManager::SetPlatform({});
    GameSettingsManager::Reset();
    // Members are destroyed in reverse order of declaration, so both outputs die before system_.
    // Each is therefore taken off the system while it still exists, and the file is closed once
    // the system no longer has it as an output.
    if (file_) {
      system_.RemoveOutput(file_.get());
      file_->Close();
    }
    if (device_) system_.RemoveOutput(device_.get());
  }

  static std::string Check(const duckhouse::PlayOptions& options) {
    if (!options.audioOut) return {};
    const fs::path& out = *options.audioOut;
    std::error_code ec;
    // An empty path gets the folder message too, as it names no file.
    if (out.empty() || fs::is_directory(out, ec))
      return "--audio-out names a folder, not a file: " + out.string();
    // A bare name such as "out.wav" has an empty parent path and means the working directory, so
    // there is no folder to test.
    if (!out.parent_path().empty() && !fs::is_directory(out.parent_path(), ec))
      return "the folder of the audio file " + out.string() + " does not exist";
    return {};  // the runner keeps every output off the store (PlayOptions::Outputs)
  }

 private:
  platform::AudioSystem system_;
  std::unique_ptr<platform::WavFileOutput> file_;
  std::unique_ptr<platform::SdlAudioOutput> device_;
};

// Levels to a ten-thousandth: enough to compare, short to read.
double Rounded(double v) {
  // For example 0.123456 becomes 1234.56, rounds to 1235 and returns 0.1235.
  return std::round(v * 1e4) / 1e4;
}

// "Parent/Child/Name" of an object.
std::string PathOf(const platform::Object& object) {
  std::string path = object.Name();
  // Walks up to the root, putting each parent in front: Score, then Panel/Score, then
  // Canvas/Panel/Score.
  for (const platform::Object* p = object.Parent(); p; p = p->Parent())
    path = p->Name() + "/" + path;
  return path;
}

// {"resolutions": [...], "resolutionIndex", "screenMode", "quality", "vsync",
//  "targetFrameRate", "volumes": {"Main": v, ...}}
std::optional<ordered_json> WriteSettings(const duckhouse::ReportContext& context) {
  const auto* display = context.engine.Service<platform::Display>();
  if (!display) return std::nullopt;
  ordered_json settings;
  // The resolution list, its index and the volumes come from the settings manager; the remaining
  // values are read from the display itself.
  settings["resolutions"] = GameSettingsManager::ScreenResolutions();
  settings["resolutionIndex"] = GameSettingsManager::GetScreenResolutionIndex();
  settings["screenMode"] = static_cast<int>(display->ScreenMode());
  settings["quality"] = display->QualityLevel();
  settings["vsync"] = display->VSyncCount();
  settings["targetFrameRate"] = display->TargetFrameRate();
  ordered_json volumes = ordered_json::object();
  // The cast relies on the volume types being numbered from 0 without gaps up to the count.
  // ordered_json keeps insertion order, so the volumes appear in that numbering.
  for (int i = 0; i < kSoundVolumeTypeCount; ++i) {
    const auto type = static_cast<SoundVolumeType>(i);
    volumes[platform::EnumName(type)] = Rounded(GameSettingsManager::GetSoundVolume(type));
  }
  settings["volumes"] = std::move(volumes);
  return settings;
}

// {"mixer": {"MasterVolume": dB, ...}, "listener": v, "sources": {"path": v, ...},
//  "playing": ["path", ...]}
std::optional<ordered_json> WriteAudio(const duckhouse::ReportContext& context) {
  auto* audio = context.engine.Service<platform::AudioSystem>();
  if (!audio) return std::nullopt;
  ordered_json out;
  ordered_json mixer = ordered_json::object();
  for (const auto& [name, level] : audio->Mixer().Parameters())
    mixer[name] = Rounded(level);
  out["mixer"] = std::move(mixer);
  out["listener"] = Rounded(audio->ListenerVolume());
  ordered_json sources = ordered_json::object();
  ordered_json playing = ordered_json::array();
  for (const platform::AudioSource* source : audio->Sources()) {
    const std::string path = PathOf(source->GetObject());
    // When several sources share a path, the first one's volume is kept. The playing list has no
    // such test, so a path appears there once per playing source.
    if (!sources.contains(path)) sources[path] = Rounded(source->Volume());
    if (source->IsPlaying()) playing.push_back(path);
  }
  out["sources"] = std::move(sources);
  out["playing"] = std::move(playing);
  return out;
}

// The constant exists for the sake of its initializer, which registers the services, option checks
// and report sections during static initialization.
const bool registered = [] {
  duckhouse::RunnerServices::Register(
      {.name = "display",
       .order = 160,
       .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
         return std::make_unique<DisplayService>(setup.engine, setup.options);
       }});
  duckhouse::RunnerServices::AddOptionCheck(DisplayService::Check);
  duckhouse::RunnerServices::Register(
      {.name = "audio",
       .order = 170,
       .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
         return std::make_unique<AudioService>(setup.engine, setup.options, setup.prefs);
       }});
  duckhouse::RunnerServices::AddOptionCheck(AudioService::Check);
  duckhouse::ReportSections::Register({.name = "settings",
                                       .order = 1200,
                                       .phase = duckhouse::ReportPhase::Live,
                                       .write = WriteSettings});
  duckhouse::ReportSections::Register(
      {.name = "audio", .order = 1300, .phase = duckhouse::ReportPhase::Live, .write = WriteAudio});
  return true;
}();

}  // namespace
