/*
 * Tracks which ducks of a level are found, saves that under their IDs and reacts to progress.
 * S_DucksCounter gathers the ducks in Awake, then loads the save and confirms those already found.
 * Later a duck's OnInteract leads to CollectDuck, which records the ID, confirms the duck, checks
 * the achievements and raises the static OnDuckyUpdate; S_SpawnDuckOnAllCollected listens to that
 * and fires once at its threshold. Collected counts come from the collectedDucks map, while a
 * duck's isCollected guards the duck itself.
 */
#include "core/duck_collection.h"

#include <fmt/format.h>

#include "core/achievements.h"
#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/kits/radar_marker.h"
#include "platform/physics/collider.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"

std::unordered_set<std::string> S_ID::allIDs;
platform::Multicast<> S_DucksCounter::OnDuckyUpdate;

namespace {

// Calls `fn` for every S_ID below `object`, inactive objects included.
template <class Fn>
void ForEachID(const platform::Object& object, Fn& fn) {
  for (S_ID* id : object.GetComponents<S_ID>())
    fn(*id);
  for (const auto& child : object.Children())
    ForEachID(*child, fn);
}

template <class Fn>
void ForEachLoadedID(const platform::Engine& engine, Fn&& fn) {
  for (platform::Scene* scene : engine.LoadedScenes()) {
    for (const auto& root : scene->Roots())
      ForEachID(*root, fn);
  }
}

// ID() returns a reference, so its answer for a duck without an S_ID needs a string that outlives
// the call.
const std::string kNoID;

}  // namespace

// ---- S_ID ----

bool S_ID::IsUniqueID(const std::string& idToCheck) const {
  bool unique = true;
  // Walks the loaded scenes rather than allIDs, which is filled only as each Awake runs. The
  // component skips itself, or it would count as its own duplicate.
  ForEachLoadedID(GetEngine(), [&](const S_ID& other) {
    if (&other != this && other.uniqueID == idToCheck) unique = false;
  });
  return unique;
}

bool S_ID::OnValidate() const {
  if (!uniqueID.empty() && IsUniqueID(uniqueID)) return true;
  platform::Log::Error(GetObject().Name() + "Has No or Same ID", &GetObject());
  return false;
}

void S_ID::Awake() {
  if (uniqueID.empty()) {
    platform::Log::Error("Unique ID was not assigned before gameplay.", &GetObject());
  }
  if (allIDs.contains(uniqueID)) {
    platform::Log::Error("Duplicate ID detected: " + uniqueID + ". Please check the object.",
                         &GetObject());
    // registered_ stays false here, so destroying the duplicate does not erase the ID that its
    // first holder registered.
    return;
  }
  allIDs.insert(uniqueID);
  registered_ = true;
}

void S_ID::OnDestroy() {
  if (registered_) allIDs.erase(uniqueID);
  registered_ = false;
}

// ---- S_Duck ----

const std::string& S_Duck::ID() const {
  // An S_ID set in duckID wins over the one on the duck's own object.
  if (const S_ID* id = duckID.Get()) return id->UniqueID();
  if (const S_ID* own = GetComponent<S_ID>()) return own->UniqueID();
  return kNoID;
}

void S_Duck::OnInteract() {
  if (isCollected) return;
  S_Interactible::OnInteract();
  // Without a counter the base interaction still runs, but the duck stays uncollected.
  if (S_DucksCounter* counter = ducksCounter.Get()) counter->CollectDuck(*this);
}

// Runs for a fresh find and also for each saved duck when the collection is loaded, so
// OnCollectionConfirmed bindings fire in both cases. Once isCollected is set, OnInteract and
// ActivateDuck return early, which keeps the duck hidden.
void S_Duck::ConfirmCollection() {
  isCollected = true;
  if (platform::Object* model = DuckModel.Get()) model->SetActive(false);
  if (platform::Collider* collider = _collider.Get()) collider->SetEnabled(false);
  if (platform::RadarMarker* marker = radarLocatable.Get()) marker->SetEnabled(false);
  OnCollectionConfirmed.Invoke();
}

void S_Duck::ActivateDuck() {
  if (isCollected) return;
  if (platform::Object* model = DuckModel.Get()) model->SetActive(true);
  if (platform::Collider* collider = _collider.Get()) collider->SetEnabled(true);
  if (platform::RadarMarker* marker = radarLocatable.Get()) marker->SetEnabled(true);
}

// ---- S_DucksCounter ----

void S_DucksCounter::Awake() {
  allDucks.clear();
  for (S_Duck* duck : GetEngine().FindComponents<S_Duck>()) {
    allDucks.emplace_back(duck);
    duck->Setup(*this);
  }
  // Has to come after the loop: loading confirms the saved ducks by walking allDucks.
  LoadCollectedDucks();
}

// CollectDuck changes the record in memory only; this writes it to the save store.
void S_DucksCounter::OnDisable() {
  SaveCollectedDucks();
}

bool S_DucksCounter::IsRecorded(const S_Duck& duck) const {
  auto it = collectedDucks.find(duck.ID());
  // A missing entry and one stored as false both mean not collected.
  return it != collectedDucks.end() && it->second;
}

void S_DucksCounter::CollectDuck(S_Duck& duck) {
  // An entry saved as false (only a hand-edited save has one) would otherwise keep that
  // duck from ever being collected; it is treated as not collected.
  auto [it, added] = collectedDucks.try_emplace(duck.ID(), true);
  if (added || !it->second) {
    it->second = true;
    duck.ConfirmCollection();
    // A failed check (no unlocker) must not disturb the collection.
    CheckAchievements();
  }
  // Raised even when the duck was already recorded, and after the record has changed, so listeners
  // read the new percentage.
  OnDuckyUpdate.Invoke();
}

int S_DucksCounter::CollectedCount() const {
  int count = 0;
  for (const auto& ref : allDucks) {
    if (const S_Duck* duck = ref.Get(); duck && IsRecorded(*duck)) ++count;
  }
  return count;
}

namespace {

float Percentage(int count, std::size_t total) {
  // A level without ducks counts as 0 percent, which also avoids a division by zero. 3 of 8 ducks
  // gives 37.5.
  if (total == 0) return 0.0f;
  return static_cast<float>(count) / static_cast<float>(total) * 100.0f;
}

}  // namespace

float S_DucksCounter::GetCollectionPercentage() const {
  const int count = CollectedCount();
  platform::Log::Info(fmt::format("{}Ducks Collected", count));
  return Percentage(count, allDucks.size());
}

// Gives the same figure as GetCollectionPercentage but writes no log line.
float S_DucksCounter::CollectionPercentage() const {
  return Percentage(CollectedCount(), allDucks.size());
}

int S_DucksCounter::GetTotalCountByType(S_Duck::DuckColor type) const {
  int count = 0;
  for (const auto& ref : allDucks) {
    if (const S_Duck* duck = ref.Get(); duck && duck->duckColor == type) ++count;
  }
  return count;
}

int S_DucksCounter::GetCollectedCountByType(S_Duck::DuckColor type) const {
  int count = 0;
  for (const auto& ref : allDucks) {
    if (const S_Duck* duck = ref.Get(); duck && duck->duckColor == type && IsRecorded(*duck)) {
      ++count;
    }
  }
  return count;
}

bool S_DucksCounter::CheckAchievements() {
  struct Step {
    float above;
    const char* identifier;
  };
  static constexpr Step kSteps[] = {
      {9.5f, "DUCK_HUNTER"},
      {24.5f, "DUCK_WHISPERER"},
      {49.5f, "QUACK_SPECIALIST"},
      {99.5f, "HOLY_DUCK"},
  };
  // Each passed step is requested again at every new duck, not just the newest one. 5 of 10 ducks
  // is 50 percent, above 9.5, 24.5 and 49.5, so three identifiers are requested; the last one
  // waits for more than 99.5.
  const float percentage = GetCollectionPercentage();
  for (const Step& step : kSteps) {
    if (percentage > step.above) {
      AchievementUnlocker* unlocker = achievementUnlocker.Get();
      // Reached only when a step is passed: at 9.5 percent or less the result is true even without
      // an unlocker.
      if (!unlocker) return false;
      unlocker->UnlockAchievement(step.identifier);
    }
  }
  return true;
}

void S_DucksCounter::SaveCollectedDucks() const {
  SaveStore::Save(save_keys::kLevel1HouseDucks, collectedDucks);
}

void S_DucksCounter::KeepUnreadableCollection() {
  platform::PreferenceStore* store = SaveStore::GetStore();
  const platform::PreferenceValue* found =
      store ? store->Find(save_keys::kLevel1HouseDucks) : nullptr;
  // Without a store or an entry there is no text to keep.
  if (!found) return;
  std::string text;
  // The entry may hold a number instead of text; it is turned into text so that one string key can
  // keep each kind. An integer 5 is kept as "5".
  if (const auto* t = std::get_if<std::string>(found)) {
    text = *t;
  } else if (const auto* i = std::get_if<std::int32_t>(found)) {
    text = fmt::format("{}", *i);
  } else {
    text = fmt::format("{}", std::get<float>(*found));
  }
  store->SetString(save_keys::kLevel1HouseDucksUnreadable, text);
  store->Flush();  // a failure is logged by the store
  platform::Log::Warning(fmt::format(
      "The saved collection {} could not be read; its text is kept under \"{}\" and the level "
      "starts with no duck collected",
      save_keys::kLevel1HouseDucks, save_keys::kLevel1HouseDucksUnreadable));
}

void S_DucksCounter::LoadCollectedDucks() {
  if (!SaveStore::KeyExists(save_keys::kLevel1HouseDucks)) return;
  // A failed load is logged by the save store and yields an empty collection; the text that
  // could not be read is kept aside first, since the next save replaces it.
  if (auto loaded =
          SaveStore::TryLoad<std::unordered_map<std::string, bool>>(save_keys::kLevel1HouseDucks)) {
    collectedDucks = std::move(*loaded);
  } else {
    collectedDucks.clear();
    KeepUnreadableCollection();
  }
  for (const auto& ref : allDucks) {
    // Confirms the duck directly rather than through CollectDuck, so loading requests no
    // achievement and does not raise OnDuckyUpdate.
    if (S_Duck* duck = ref.Get(); duck && IsRecorded(*duck)) duck->ConfirmCollection();
  }
}

// ---- S_SpawnDuckOnAllCollected ----

void S_SpawnDuckOnAllCollected::Start() {
  S_DucksCounter::OnDuckyUpdate.Add(this, &S_SpawnDuckOnAllCollected::CheckIfSpawn);
  // Loading a save raises no OnDuckyUpdate, so a threshold that the saved ducks already meet is
  // caught here instead of at the next find.
  CheckIfSpawn();
}

void S_SpawnDuckOnAllCollected::OnDestroy() {
  // OnDuckyUpdate is static and outlives this component; an entry left in it would still point
  // here after the destruction.
  S_DucksCounter::OnDuckyUpdate.Remove(this, &S_SpawnDuckOnAllCollected::CheckIfSpawn);
}

void S_SpawnDuckOnAllCollected::CheckIfSpawn() {
  const S_DucksCounter* counter = DucksCounter.Get();
  if (!counter) return;
  // The threshold is in percent and reaching it exactly is enough: at 50, 5 of 10 ducks will do.
  // The percentage is read before didOnce is tested, so its log line appears on later updates too.
  if (counter->GetCollectionPercentage() >= threshold && !didOnce) {
    // Set before the event, so a binding that leads back into this method cannot fire it a second
    // time.
    didOnce = true;
    OnThresholdMet.Invoke();
  }
}

DH_COMPONENT(S_ID, platform::Component, uniqueID, (UniqueID, UniqueID), IsUniqueID)
DH_ENUM(S_Duck::DuckColor, Yellow, Red, Blue, Green, Purple, Black, White)
DH_COMPONENT(S_Duck, S_Interactible, duckID, duckColor, isCollected, OnCollectionConfirmed,
             ducksCounter, DuckModel, radarLocatable, _collider, IsCollected, ConfirmCollection,
             ActivateDuck)
DH_COMPONENT(S_DucksCounter, platform::Component, allDucks, achievementUnlocker,
             GetCollectionPercentage, GetCollectedCountByType, GetTotalCountByType,
             SaveCollectedDucks, LoadCollectedDucks)
DH_COMPONENT(S_SpawnDuckOnAllCollected, platform::Component, DucksCounter, OnThresholdMet,
             threshold, didOnce, CheckIfSpawn)
