// The translation table as the game loads it at start-up: any text loads (lines it cannot
// read are only reported), every trimmed key it holds is found with its value, and the
// entries with a key write back to a table that reads as the same entries.

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "translation/translator_entry.h"
#include "translation/translator_manager.h"
#include "translation/white_space.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  TranslatorManager::Reset();
  TranslatorManager::Load(text);
  bool checked = true;
  TranslatorManager::TranDictionary().ForEach([&](std::string_view key, std::string_view value) {
    if (translation::IsBlank(key) || translation::Trim(key) != key) return;
    const std::string found = TranslatorManager::GetString(key);
    if (found != value) checked = false;
  });
  if (!checked) __builtin_trap();

  std::vector<TranslatorEntry> entries;
  for (TranslatorEntry& e : TranslatorEntry::Deserialize(text)) {
    if (!e.key.empty()) entries.push_back(std::move(e));
  }
  const std::string written = TranslatorEntry::Serialize(entries);
  std::size_t i = 0;
  for (const TranslatorEntry& e : TranslatorEntry::Deserialize(written)) {
    if (i >= entries.size() || e.key != entries[i].key || e.value != entries[i].value)
      __builtin_trap();
    ++i;
  }
  if (i != entries.size()) __builtin_trap();
  TranslatorManager::Reset();
  return 0;
}
