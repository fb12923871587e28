#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace translation {

// A map from text to text over views whose characters live elsewhere (the translation
// manager's arenas). The pairs are kept in insertion order in one array; a table of small
// slots (part of the hash and the pair's index) is probed linearly, so filling it writes
// little memory and a lookup is one hash, a slot and its pair. Pairs are only added.
class TextMap {
 public:
  // Makes room for `count` entries in all without growing.
  void Reserve(std::size_t count);
  // Adds the pair unless `key` is present; returns whether it was added. The views must stay
  // valid for as long as the map holds them.
  bool TryAdd(std::string_view key, std::string_view value);
  // The value of `key`, or null.
  [[nodiscard]] const std::string_view* Find(std::string_view key) const;
  [[nodiscard]] bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  [[nodiscard]] std::size_t size() const { return pairs_.size(); }
  [[nodiscard]] bool empty() const { return pairs_.empty(); }
  void clear();

  // Every pair, in the order they were added.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const Pair& p : pairs_)
      fn(p.key, p.value);
  }

 private:
  struct Pair {
    std::string_view key;
    std::string_view value;
  };
  struct Slot {
    std::uint32_t tag = 0;    // high bits of the key's hash
    std::uint32_t index = 0;  // the pair's index plus one; 0 for an empty slot
  };
  void Grow(std::size_t capacity);

  std::vector<Slot> slots_;
  std::vector<Pair> pairs_;
};

}  // namespace translation
