/*
 * Gives a settings test a private environment: an engine with a captured log, an in-memory store,
 * a display and an audio system, all bound to the static settings manager. Binding happens in the
 * constructor and is undone in the destructor, so worlds should follow one another rather than
 * overlap. A test can stage the display directly and attach the recording backend to see which
 * requests get through.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/display/display.h"
#include "platform/prefs/preference_store.h"
#include "settings/game_settings_manager.h"
#include "tests/support/harness.h"

namespace settings_test {

// Records what reaches a window.
class RecordingBackend final : public platform::DisplayBackend {
 public:
  void ApplyResolution(const platform::Resolution& r, platform::FullScreenMode mode) override {
    // Gives lines such as "resolution 1280 x 800 @ 60Hz FullScreenWindow", which tests compare
    // word for word.
    calls.push_back("resolution " + r.ToString() + " " +
                    std::string(platform::FullScreenModeName(mode)));
  }
  void ApplyScreenMode(platform::FullScreenMode mode) override {
    calls.push_back("mode " + std::string(platform::FullScreenModeName(mode)));
  }
  void ApplyVSyncCount(int count) override { calls.push_back("vsync " + std::to_string(count)); }
  void ApplyTargetFrameRate(int fps) override { calls.push_back("cap " + std::to_string(fps)); }
  std::vector<std::string> calls;
};

// A fresh settings manager bound to an in-memory store, a staged display and an audio
// system; unbound and reset again at the end.
struct SettingsWorld : testing_support::EngineHarness {
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::Display display;
  platform::AudioSystem audio{engine, "/nonexistent"};

  SettingsWorld() {
    GameSettingsManager::Reset();
    GameSettingsManager::SetPlatform({store.get(), &display, &audio});
  }
  ~SettingsWorld() {
    // Runs before the members are destroyed, so the manager never keeps pointers to a dead store,
    // display or audio system.
    GameSettingsManager::SetPlatform({});
    GameSettingsManager::Reset();
  }
  SettingsWorld(const SettingsWorld&) = delete;
  SettingsWorld& operator=(const SettingsWorld&) = delete;

  // Changes the display without going through the manager.
  void Stage(std::vector<platform::Resolution> list, platform::Resolution current,
             platform::FullScreenMode mode) {
    display.SetSupportedResolutions(std::move(list));
    display.SetCurrentResolution(current);
    display.SetScreenMode(mode);
  }
};

}  // namespace settings_test
