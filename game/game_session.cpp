/*
 * Wires an engine to a store, a scene source and the registered runner services, then runs frames
 * on it until the session ends. Construction and teardown mirror each other, and both the
 * destructor and a failed constructor go through End().
 */
#include "game/game_session.h"

#include "core/save_store.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/prefs/preference_store.h"

namespace duckhouse {

GameSession::GameSession(const PlayOptions& options, platform::PreferenceStore& store,
                         platform::SceneSource& scenes)
    : options_(options), engine_(std::make_unique<platform::Engine>()) {
  SaveStore::SetStore(&store);
  engine_->SetService<platform::PreferenceStore>(&store);
  engine_->SetSceneSource(&scenes);
  RunSetup setup{*engine_, options_, store};
  try {
    for (const RunnerServiceFactory* factory : RunnerServices::All()) {
      if (!factory->create) continue;
      if (auto service = factory->create(setup)) services_.push_back(std::move(service));
    }
    engine_->RunStartupHooks();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the teardown has to happen here before
    // the exception goes on.
    End();
    throw;
  }
}

GameSession::~GameSession() {
  End();
}

bool GameSession::LoadScene(std::string_view scene) {
  return engine_->LoadSceneNow(scene);
}

void GameSession::RunFrames(std::uint64_t frames) {
  for (std::uint64_t i = 0; i < frames; ++i)
    engine_->Tick(options_.frameTime);
}

void GameSession::RunFrame(double seconds) {
  engine_->Tick(seconds);
}

void GameSession::Quit() {
  if (engine_) engine_->Quit();
}

void GameSession::End() {
  // The null engine marks an ended session, which lets the destructor follow an explicit End().
  if (!engine_) return;
  engine_->Quit();
  // Popping one by one fixes the order; a vector's own clearing does not promise newest first.
  while (!services_.empty())
    services_.pop_back();
  engine_.reset();
  SaveStore::SetStore(nullptr);
}

}  // namespace duckhouse
