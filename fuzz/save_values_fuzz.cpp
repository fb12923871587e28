// The save store's values as the game reads them back: any stored text under the duck
// collection, time and cheat keys loads as a value or as the fallback, never half.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/save_store.h"
#include "fuzz/fuzz_support.h"
#include "platform/prefs/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto store = platform::PreferenceStore::OpenInMemory();
  SaveStore::SetStore(store.get());
  const std::string_view text = fuzz::Text(data, size);
  store->SetString("k", text);
  (void)SaveStore::Load<std::unordered_map<std::string, bool>>("k");
  (void)SaveStore::Load<std::map<std::string, bool>>("k");
  (void)SaveStore::Load<std::vector<std::string>>("k");
  (void)SaveStore::Load<std::vector<int>>("k");
  (void)SaveStore::Load<std::string>("k");
  (void)SaveStore::Load<int>("k", 7);
  (void)SaveStore::Load<unsigned>("k", 7u);
  (void)SaveStore::Load<double>("k", 1.5);
  // The same bytes stored as the other kinds a value can have on disk.
  if (size >= 4) {
    std::int32_t i = 0;
    __builtin_memcpy(&i, data, sizeof i);
    store->SetInt("k", i);
    (void)SaveStore::Load<bool>("k");
    (void)SaveStore::Load<std::string>("k");
    float f = 0;
    __builtin_memcpy(&f, data, sizeof f);
    store->SetFloat("k", f);
    (void)SaveStore::Load<float>("k");
    (void)SaveStore::Load<std::unordered_map<std::string, bool>>("k");
  }
  return 0;
}
