#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"
#include "world/interaction.h"

namespace platform {
class Collider;
class RadarMarker;
}  // namespace platform

class AchievementUnlocker;
class S_DucksCounter;

// The identity of a saved object: the text its saved data refers to. IDs are registered
// when the component is created; an empty or duplicate ID is logged as an error and does
// not stop the level.
class S_ID : public platform::Component {
 public:
  std::string uniqueID;

  // Every ID registered by a live S_ID. An ID leaves the set when the component that
  // registered it is destroyed, so loading the same level again finds no duplicates.
  static std::unordered_set<std::string> allIDs;

  [[nodiscard]] const std::string& UniqueID() const { return uniqueID; }
  // False when another S_ID of the loaded scenes (inactive objects included) carries
  // `idToCheck`.
  [[nodiscard]] bool IsUniqueID(const std::string& idToCheck) const;
  // The level author's check: logs the object's name followed by "Has No or Same ID" when
  // the ID is empty or not unique. Returns whether the ID is fine.
  bool OnValidate() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};

// A rubber duck: collected by firing at it, then hidden, not hittable and off the radar for
// the rest of the run.
class S_Duck : public S_Interactible {
 public:
  enum class DuckColor : std::int32_t {
    Yellow = 0,
    Red = 1,
    Blue = 2,
    Green = 3,
    Purple = 4,
    Black = 5,
    White = 6,
  };
  static constexpr int kColorCount = 7;

  // When unset, the S_ID on the duck's own object serves.
  platform::Ref<S_ID> duckID;
  DuckColor duckColor = DuckColor::Yellow;
  bool isCollected = false;
  platform::LevelEvent<> OnCollectionConfirmed;
  platform::Ref<S_DucksCounter> ducksCounter;
  platform::Ref<platform::Object> DuckModel;
  platform::Ref<platform::RadarMarker> radarLocatable;
  platform::Ref<platform::Collider> _collider;

  // The duck's ID, empty when it has no S_ID at all.
  [[nodiscard]] const std::string& ID() const;

  void Setup(S_DucksCounter& _ducksCounter) { ducksCounter = &_ducksCounter; }
  [[nodiscard]] bool IsCollected() const { return isCollected; }
  // A collected duck ignores the shot; otherwise the base reaction runs and the registry
  // is asked to collect the duck.
  void OnInteract() override;
  // Marks the duck collected, hides its model, disables its collider and radar marker and
  // raises OnCollectionConfirmed.
  void ConfirmCollection();
  // Shows a duck that is not collected yet (model, collider, radar marker).
  void ActivateDuck();
};

// The level's duck registry. When created it takes every active duck of the loaded level,
// restores the collection saved under "Level_1_House_Ducks" and confirms those ducks; when
// disabled it saves the collection there.
class S_DucksCounter : public platform::Component {
 public:
  std::unordered_map<std::string, bool> collectedDucks;
  std::vector<platform::Ref<S_Duck>> allDucks;
  // Raised after every collection attempt. Listeners add themselves when they start and
  // remove themselves when destroyed.
  static platform::Multicast<> OnDuckyUpdate;
  platform::Ref<AchievementUnlocker> achievementUnlocker;

  // Records the duck as collected (once per ID), confirms it and requests the collection
  // achievements; raises OnDuckyUpdate in every case.
  void CollectDuck(S_Duck& duck);
  // Percent of the level's ducks collected, 0 when it has none. Logs "{n}Ducks Collected".
  float GetCollectionPercentage() const;
  // The same figure without the log line (for reports and tools).
  [[nodiscard]] float CollectionPercentage() const;
  [[nodiscard]] int GetCollectedCountByType(S_Duck::DuckColor type) const;
  [[nodiscard]] int GetTotalCountByType(S_Duck::DuckColor type) const;
  // The number of ducks whose ID is recorded as collected (what the percentage counts).
  [[nodiscard]] int CollectedCount() const;
  void SaveCollectedDucks() const;
  void LoadCollectedDucks();
  // Copies the unreadable saved collection to its ".unreadable" key and warns.
  void KeepUnreadableCollection();

  void Awake() override;
  void OnDisable() override;

 private:
  [[nodiscard]] bool IsRecorded(const S_Duck& duck) const;
  // Requests one achievement per passed threshold. False when there is no unlocker to ask.
  bool CheckAchievements();
};

// Raises OnThresholdMet once per level load, when the collection percentage first reaches
// `threshold` (also at level start, for a restored collection).
class S_SpawnDuckOnAllCollected : public platform::Component {
 public:
  platform::Ref<S_DucksCounter> DucksCounter;
  platform::LevelEvent<> OnThresholdMet;
  float threshold = 98.9f;
  bool didOnce = false;

  void CheckIfSpawn();

  void Start() override;
  void OnDestroy() override;
};
