#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"

// The store platform's achievement service as this edition has it: nothing is unlocked
// anywhere, each request is only counted. Set it as an engine service
// (`engine.SetService<AchievementRequests>(&requests)`) to see what the game asked for;
// without one, requests go nowhere.
class AchievementRequests {
 public:
  void Record(std::string_view identifier) { ++counts_[std::string(identifier)]; }
  // Requests per identifier, in identifier order.
  [[nodiscard]] const std::map<std::string, int, std::less<>>& Counts() const { return counts_; }
  [[nodiscard]] int Count(std::string_view identifier) const {
    auto it = counts_.find(identifier);
    return it == counts_.end() ? 0 : it->second;
  }
  void Clear() { counts_.clear(); }

 private:
  std::map<std::string, int, std::less<>> counts_;
};

// The one call point toward the store platform's achievements. Level data binds its two
// visit unlocks to level-bound events; the duck registry and the chronometer request the
// rest by identifier.
class AchievementUnlocker : public platform::Component {
 public:
  // The store platform call. It changes nothing in the game; the request is counted by the
  // engine's AchievementRequests service when there is one.
  void UnlockAchievement(const std::string& achievementAPIName);
  // Logs "Firing Achievement Museum" and requests "MUSEUM_VISIT".
  void UnlockMUSEUMAchievement();
  // Logs "Firing Achievement Library" and requests "LIBRARY_VISIT".
  void UnlockLIBRARYAchievement();
  // Does nothing in this edition.
  void ClearAchievement() {}
};

// The store overlay's owner. One instance lives for the whole run: a second one created
// later (its level loaded again) destroys its own scene object, so the first keeps its
// `OnOverlay` bindings.
class S_SteamManager : public platform::Component {
 public:
  static platform::Ref<S_SteamManager> _instance;

  platform::LevelEvent<> OnOverlay;

  void Awake() override;
  void OpenStoreOverlay() { OnOverlay.Invoke(); }
};

// A per-level relay, so that level-bound events of any level reach the live S_SteamManager
// and the level's achievement unlocker.
class S_SteamManagerComunicator : public platform::Component {
 public:
  // Raises the live S_SteamManager's OnOverlay. Without a live instance it logs a warning
  // and does nothing.
  void OpenOverlay();
  // Calls UnlockLIBRARYAchievement on the level's achievement unlocker, when it has one.
  void UnlockAchievementSecret();
};
