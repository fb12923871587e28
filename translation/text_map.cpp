/*
 * Keeps text pairs in an insertion-ordered array and finds them through a slot table whose size is
 * a power of two. TryAdd and Find follow the same probe sequence from the hash's low bits and stop
 * at the first empty slot, which exists because the table is kept at most half full. Grow rebuilds
 * only the slots, so pairs keep their positions.
 */
#include "translation/text_map.h"

#include <bit>
#include <functional>

namespace translation {
namespace {

std::uint64_t Hash(std::string_view key) {
  return static_cast<std::uint64_t>(std::hash<std::string_view>{}(key));
}

// The slot index comes from the low bits, the tag from the high ones.
std::uint32_t TagOf(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

void TextMap::Reserve(std::size_t count) {
  pairs_.reserve(count);
  // At most half full.
  const std::size_t wanted = std::bit_ceil(count * 2 < 16 ? std::size_t{16} : count * 2);
  // For 20 entries, 40 rounds up to 64 slots; a table that is already large enough is left alone.
  if (wanted > slots_.size()) Grow(wanted);
}

void TextMap::Grow(std::size_t capacity) {
  slots_.assign(capacity, Slot{});
  const std::size_t mask = capacity - 1;
  for (std::size_t p = 0; p < pairs_.size(); ++p) {
    const std::uint64_t hash = Hash(pairs_[p].key);
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots_[i].index != 0)
      i = (i + 1) & mask;
    slots_[i] = Slot{TagOf(hash), static_cast<std::uint32_t>(p + 1)};
  }
}

bool TextMap::TryAdd(std::string_view key, std::string_view value) {
  // With 16 slots the ninth add gives 18 > 16 and doubles the table to 32. This has to come before
  // the mask is taken from the table's size.
  if ((pairs_.size() + 1) * 2 > slots_.size()) Grow(slots_.empty() ? 16 : slots_.size() * 2);
  const std::uint64_t hash = Hash(key);
  const std::uint32_t tag = TagOf(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.index == 0) {
      pairs_.push_back(Pair{key, value});
      s = Slot{tag, static_cast<std::uint32_t>(pairs_.size())};
      return true;
    }
    if (s.tag == tag && pairs_[s.index - 1].key == key) return false;
  }
}

const std::string_view* TextMap::Find(std::string_view key) const {
  // After clear() there are no slots and the mask below would wrap around, so this must return
  // first.
  if (pairs_.empty()) return nullptr;
  const std::uint64_t hash = Hash(key);
  const std::uint32_t tag = TagOf(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.index == 0) return nullptr;
    if (s.tag == tag) {
      const Pair& p = pairs_[s.index - 1];
      // The pointer goes into pairs_, so a later add that reallocates the array invalidates it.
      if (p.key == key) return &p.value;
    }
  }
}

void TextMap::clear() {
  slots_.clear();
  pairs_.clear();
}

}  // namespace translation
