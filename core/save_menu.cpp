/*
 * Picks between the start button and the continue and reset pair from the saved duck collection,
 * and erases that run's two keys; without a readable, unfinished collection the buttons stay as
 * they were.
 */
#include "core/save_menu.h"

#include <string>
#include <unordered_map>

#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"

void S_SaveMenuManager::LoadButtons() {
  // A missing key would be a failed load and log a line, so a player with no saved run is turned
  // away here first.
  if (!SaveStore::KeyExists(save_keys::kLevel1HouseDucks)) return;
  const auto collection =
      SaveStore::TryLoad<std::unordered_map<std::string, bool>>(save_keys::kLevel1HouseDucks);
  // Members are counted whatever their value: 99 still offers continue, 100 does not, and a stored
  // empty object does.
  if (!collection || collection->size() >= kFullCollection) return;
  const struct {
    const platform::Ref<platform::Object>& button;
    const char* name;
    bool show;
  } changes[] = {{StartBtn, "StartBtn", false},
                 {ContinueBtn, "ContinueBtn", true},
                 {ResetBtn, "ResetBtn", true}};
  for (const auto& change : changes) {
    if (platform::Object* button = change.button.Get()) {
      button->SetActive(change.show);
    } else {
      platform::Log::Warning(std::string("S_SaveMenuManager: ") + change.name + " is not set",
                             &GetObject());
    }
  }
}

void S_SaveMenuManager::ResetData() {
  SaveStore::DeleteKey(save_keys::kLevel1HouseCurrentTime);
  SaveStore::DeleteKey(save_keys::kLevel1HouseDucks);
}

DH_COMPONENT(S_SaveMenuManager, platform::Component, StartBtn, ContinueBtn, ResetBtn, LoadButtons,
             ResetData)
