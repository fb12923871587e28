/*
 * Carries typed saves and loads to one bound preference store and turns failures into log lines.
 * The templates in the header choose a path by type: floats and bools come straight here, while
 * other values pass through the JSON functions, whose saves end in SaveText. Each save sets the
 * value first and then flushes, since a flush can only write out what the store already holds.
 */
#include "core/save_store.h"

#include <fmt/format.h>

#include "core/save_store_json.h"
#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"

namespace {

// Shared by all the static functions and held as a raw pointer, so a store must be unbound with
// SetStore(nullptr) or replaced before it is destroyed.
platform::PreferenceStore* boundStore = nullptr;

// LoadJson in save_store_json.h cannot see this constant and spells out the same text, so change
// both together.
constexpr std::string_view kNoStore = "no preference store is bound";

}  // namespace

void SaveStore::SetStore(platform::PreferenceStore* store) {
  boundStore = store;
}

// LoadJson reaches the store through this, because the pointer itself is private to this source
// file.
platform::PreferenceStore* SaveStore::GetStore() {
  return boundStore;
}

bool SaveStore::KeyExists(std::string_view key) {
  return boundStore && boundStore->HasKey(key);
}

void SaveStore::ReportSaveFailure(std::string_view key, std::string_view valueText,
                                  std::string_view why) {
  platform::Log::Info(fmt::format("Save key:{0},value:{1} failure\n msg:{2}", key, valueText, why));
}

void SaveStore::ReportLoadFailure(std::string_view key, std::string_view why) {
  platform::Log::Info(fmt::format("Load key:{0} failure\n msg:{1}", key, why));
}

void SaveStore::SaveFloat(std::string_view key, float value) {
  if (!boundStore) return ReportSaveFailure(key, fmt::format("{}", value), kNoStore);
  boundStore->SetFloat(key, value);
  // The value has already been handed to the store when the flush fails, so the report concerns
  // writing it out, not setting it.
  if (!boundStore->Flush()) {
    ReportSaveFailure(key, fmt::format("{}", value), boundStore->LastError());
  }
}

void SaveStore::SaveBool(std::string_view key, bool value) {
  // The log names the value as true or false, although the store receives 1 or 0.
  if (!boundStore) return ReportSaveFailure(key, fmt::format("{}", value), kNoStore);
  boundStore->SetInt(key, value ? 1 : 0);
  if (!boundStore->Flush()) {
    ReportSaveFailure(key, fmt::format("{}", value), boundStore->LastError());
  }
}

// The two texts differ for strings: saving abc stores it with JSON quotes but logs it without
// them.
void SaveStore::SaveText(std::string_view key, const std::string& json,
                         const std::string& valueText) {
  if (!boundStore) return ReportSaveFailure(key, valueText, kNoStore);
  boundStore->SetString(key, json);
  if (!boundStore->Flush()) ReportSaveFailure(key, valueText, boundStore->LastError());
}

float SaveStore::LoadFloat(std::string_view key, float fallback) {
  if (!boundStore) {
    ReportLoadFailure(key, kNoStore);
    return fallback;
  }
  // A missing key is not a failure here: the store hands back the fallback and nothing is logged.
  return boundStore->GetFloat(key, fallback);
}

bool SaveStore::LoadBool(std::string_view key, bool fallback) {
  if (!boundStore) {
    ReportLoadFailure(key, kNoStore);
    return fallback;
  }
  // The fallback travels as 1 or 0 to fit the int slot. Any nonzero number reads as true, so a
  // stored 2 does too.
  return boundStore->GetInt(key, fallback ? 1 : 0) != 0;
}

void SaveStore::DeleteKey(std::string_view key) {
  if (!boundStore || !boundStore->HasKey(key)) return;
  boundStore->DeleteKey(key);
  boundStore->Flush();  // a failure is logged by the store; the delete stays pending
}

// These lists must match the extern template lines in save_store.h. Those lines stop callers from
// compiling the functions themselves, so a type declared there but absent here fails at link time.
// Add a new type to both files, once for SaveJson and once for LoadJson.
template void SaveStore::SaveJson(std::string_view, const std::string&);
template void SaveStore::SaveJson(std::string_view, const int&);
template void SaveStore::SaveJson(std::string_view, const unsigned&);
template void SaveStore::SaveJson(std::string_view, const long&);
template void SaveStore::SaveJson(std::string_view, const unsigned long&);
template void SaveStore::SaveJson(std::string_view, const long long&);
template void SaveStore::SaveJson(std::string_view, const unsigned long long&);
template void SaveStore::SaveJson(std::string_view, const double&);
template void SaveStore::SaveJson(std::string_view, const std::vector<int>&);
template void SaveStore::SaveJson(std::string_view, const std::vector<std::string>&);
template void SaveStore::SaveJson(std::string_view, const std::map<std::string, bool>&);
template void SaveStore::SaveJson(std::string_view, const std::unordered_map<std::string, bool>&);
template bool SaveStore::LoadJson(std::string_view, std::string&);
template bool SaveStore::LoadJson(std::string_view, int&);
template bool SaveStore::LoadJson(std::string_view, unsigned&);
template bool SaveStore::LoadJson(std::string_view, long&);
template bool SaveStore::LoadJson(std::string_view, unsigned long&);
template bool SaveStore::LoadJson(std::string_view, long long&);
template bool SaveStore::LoadJson(std::string_view, unsigned long long&);
template bool SaveStore::LoadJson(std::string_view, double&);
template bool SaveStore::LoadJson(std::string_view, std::vector<int>&);
template bool SaveStore::LoadJson(std::string_view, std::vector<std::string>&);
template bool SaveStore::LoadJson(std::string_view, std::map<std::string, bool>&);
template bool SaveStore::LoadJson(std::string_view, std::unordered_map<std::string, bool>&);
