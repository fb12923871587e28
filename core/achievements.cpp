/*
 * Passes achievement requests and overlay openings on from level events and other game code. The
 * unlock calls end in UnlockAchievement, which hands the identifier to the engine's
 * AchievementRequests service. Overlay calls go through the static _instance that S_SteamManager
 * claims in Awake, so a relay in any level reaches the live manager without a reference of its
 * own.
 */
#include "core/achievements.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"

platform::Ref<S_SteamManager> S_SteamManager::_instance;

void AchievementUnlocker::UnlockAchievement(const std::string& achievementAPIName) {
  // The service is optional: without it the request is dropped and nothing is logged here.
  if (auto* requests = GetEngine().Service<AchievementRequests>()) {
    requests->Record(achievementAPIName);
  }
}

void AchievementUnlocker::UnlockMUSEUMAchievement() {
  platform::Log::Info("Firing Achievement Museum");
  UnlockAchievement("MUSEUM_VISIT");
}

void AchievementUnlocker::UnlockLIBRARYAchievement() {
  platform::Log::Info("Firing Achievement Library");
  UnlockAchievement("LIBRARY_VISIT");
}

void S_SteamManager::Awake() {
  platform::ClaimSingleton(_instance, *this);
}

void S_SteamManagerComunicator::OpenOverlay() {
  if (S_SteamManager* manager = S_SteamManager::_instance.Get()) {
    manager->OpenStoreOverlay();
    return;
  }
  // The relay counts on the menu having created the manager; a level started on its own
  // has none, and the overlay request is dropped.
  platform::Log::Warning(
      "S_SteamManagerComunicator: no S_SteamManager is alive to open the overlay", &GetObject());
}

void S_SteamManagerComunicator::UnlockAchievementSecret() {
  // Looked up at each call, so the relay needs no reference to the unlocker; unlike in
  // OpenOverlay, a miss is not logged.
  if (auto* unlocker = GetEngine().FindComponent<AchievementUnlocker>()) {
    unlocker->UnlockLIBRARYAchievement();
  }
}

DH_COMPONENT(AchievementUnlocker, platform::Component, UnlockAchievement, UnlockMUSEUMAchievement,
             UnlockLIBRARYAchievement, ClearAchievement)
DH_COMPONENT(S_SteamManager, platform::Component, _instance, OnOverlay, OpenStoreOverlay)
DH_COMPONENT(S_SteamManagerComunicator, platform::Component, OpenOverlay, UnlockAchievementSecret)
