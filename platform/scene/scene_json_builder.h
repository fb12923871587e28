#pragma once

// Fills a JsonTree from a reader's events, in text order: a value, a key, the start and the
// end of a container. Both readers of JsonTree (ours and nlohmann-json's) feed one, so the
// tree they leave is the same for the same events. Not for use outside platform/scene.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_json.h"

namespace platform::scene_detail {

// Open containers are on a stack; an object's members gather on top of `pending_` and move to
// the member table, sorted, when it closes.
class JsonTreeBuilder {
 public:
  explicit JsonTreeBuilder(JsonTree& tree) : tree_(tree) {}

  void Null() { Scalar(JsonValue::Kind::Null); }
  void Bool(bool b) { Scalar(JsonValue::Kind::Bool).boolean = b; }
  void Integer(std::int64_t i) { Scalar(JsonValue::Kind::Integer).integer = i; }
  void Unsigned(std::uint64_t u) { Scalar(JsonValue::Kind::Unsigned).whole = u; }
  void Float(double d) { Scalar(JsonValue::Kind::Float).number = d; }
  void String(std::string_view s) { StoredString(Store(s), s.size()); }
  void Key(std::string_view k) { StoredKey(Store(k), k.size()); }

  // The tree's text buffer, for a reader that decodes a string straight into it: the string
  // or key is then the `size` bytes at `offset` in it.
  std::string& Text() { return tree_.text_; }
  void StoredString(std::size_t offset, std::size_t size) {
    JsonTree::Node& n = Scalar(JsonValue::Kind::Text);
    n.span = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
  }
  void StoredKey(std::size_t offset, std::size_t size) {
    key_ = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size), 0};
  }

  void StartObject() { Open(JsonValue::Kind::Object); }
  void EndObject() {
    const Container c = containers_.back();
    containers_.pop_back();
    const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(c.firstMember);
    SortByKey(first, pending_.end());
    JsonTree::Node& node = tree_.nodes_[c.node];
    const auto firstEntry = static_cast<std::uint32_t>(tree_.members_.size());
    for (auto it = first; it != pending_.end(); ++it) {
      const auto next = it + 1;
      if (next != pending_.end() && KeyOf(*next) == KeyOf(*it)) {
        // Once per key, however many times it is written.
        if (it == first || KeyOf(*(it - 1)) != KeyOf(*it)) {
          tree_.repeated_.push_back({it->keyOffset, it->keySize, c.node});
        }
        continue;
      }
      tree_.members_.push_back(*it);
    }
    node.span = {firstEntry, static_cast<std::uint32_t>(tree_.members_.size()) - firstEntry};
    node.end = static_cast<std::uint32_t>(tree_.nodes_.size());
    pending_.erase(first, pending_.end());
  }
  void StartArray() { Open(JsonValue::Kind::Array); }
  void EndArray() {
    const Container c = containers_.back();
    containers_.pop_back();
    JsonTree::Node& node = tree_.nodes_[c.node];
    node.span = {0, c.elements};
    node.end = static_cast<std::uint32_t>(tree_.nodes_.size());
  }

  // Containers started and not yet ended.
  [[nodiscard]] std::size_t Open() const { return containers_.size(); }
  // Whether the innermost open container is an object (there is one).
  [[nodiscard]] bool InObject() const { return containers_.back().object; }

 private:
  using Entry = JsonTree::MemberEntry;
  struct Container {
    std::uint32_t node;
    std::uint32_t firstMember;  // objects: where their members start in `pending_`
    std::uint32_t elements;     // arrays: how many so far
    bool object;
  };

  // Stable, so that of a repeated key the last one written comes last (and is kept). Objects in
  // scene files have a handful of keys: insertion sort, with std::stable_sort for large ones.
  void SortByKey(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) const {
    const char* const text = tree_.text_.data();
    const auto less = [text](const Entry& a, const Entry& b) {
      // Keys mostly differ in their first byte: compared here, as the library would (unsigned).
      if (a.keySize != 0 && b.keySize != 0 && text[a.keyOffset] != text[b.keyOffset]) {
        return static_cast<unsigned char>(text[a.keyOffset]) <
               static_cast<unsigned char>(text[b.keyOffset]);
      }
      return std::string_view(text + a.keyOffset, a.keySize) <
             std::string_view(text + b.keyOffset, b.keySize);
    };
    if (last - first > 16) {
      std::stable_sort(first, last, less);
      return;
    }
    for (auto i = first + (first != last); i < last; ++i) {
      const Entry e = *i;
      auto j = i;
      for (; j != first && less(e, *(j - 1)); --j)
        *j = *(j - 1);
      *j = e;
    }
  }

  [[nodiscard]] std::string_view KeyOf(const Entry& e) const {
    return {tree_.text_.data() + e.keyOffset, e.keySize};
  }

  std::size_t Store(std::string_view s) {
    const std::size_t offset = tree_.text_.size();
    tree_.text_.append(s);
    return offset;
  }

  // A new node, counted in the container it is written in.
  std::uint32_t Add(JsonValue::Kind kind) {
    const auto index = static_cast<std::uint32_t>(tree_.nodes_.size());
    tree_.nodes_.emplace_back().kind = kind;
    if (!containers_.empty()) {
      Container& parent = containers_.back();
      if (parent.object) {
        pending_.push_back({key_.keyOffset, key_.keySize, index});
      } else {
        ++parent.elements;
      }
    }
    return index;
  }
  JsonTree::Node& Scalar(JsonValue::Kind kind) {
    const std::uint32_t index = Add(kind);
    JsonTree::Node& n = tree_.nodes_[index];
    n.end = index + 1;
    return n;
  }
  void Open(JsonValue::Kind kind) {
    const std::uint32_t index = Add(kind);
    containers_.push_back(
        {index, static_cast<std::uint32_t>(pending_.size()), 0, kind == JsonValue::Kind::Object});
  }

  JsonTree& tree_;
  std::vector<Container> containers_;
  std::vector<Entry> pending_;
  Entry key_{0, 0, 0};
};

}  // namespace platform::scene_detail
