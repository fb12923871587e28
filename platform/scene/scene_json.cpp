#include "platform/scene/scene_json.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace platform::scene_detail {

using json = nlohmann::json;

// nlohmann-json's event interface filling a JsonTree. Open containers are on a stack; an
// object's members gather on top of `pending_` and move to the member table, sorted, when it
// closes.
class JsonReader {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  explicit JsonReader(JsonTree& tree) : tree_(tree) {}

  bool null() {
    Scalar(JsonValue::Kind::Null);
    return true;
  }
  bool boolean(bool b) {
    Scalar(JsonValue::Kind::Bool).boolean = b;
    return true;
  }
  bool number_integer(number_integer_t i) {
    Scalar(JsonValue::Kind::Integer).integer = i;
    return true;
  }
  bool number_unsigned(number_unsigned_t u) {
    Scalar(JsonValue::Kind::Unsigned).whole = u;
    return true;
  }
  bool number_float(number_float_t d, const string_t& /*text*/) {
    Scalar(JsonValue::Kind::Float).number = d;
    return true;
  }
  bool string(string_t& s) {
    JsonTree::Node& n = Scalar(JsonValue::Kind::Text);
    n.offset = Store(s);
    n.size = static_cast<std::uint32_t>(s.size());
    return true;
  }
  bool binary(binary_t& /*bytes*/) {  // not produced by JSON text
    error_ = "binary data is not JSON";
    return false;
  }

  bool start_object(std::size_t /*size*/) {
    Open(JsonValue::Kind::Object);
    return true;
  }
  bool key(string_t& k) {
    key_ = {Store(k), static_cast<std::uint32_t>(k.size()), 0};
    return true;
  }
  bool end_object() {
    const Container c = containers_.back();
    containers_.pop_back();
    const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(c.firstMember);
    SortByKey(first, pending_.end());
    JsonTree::Node& node = tree_.nodes_[c.node];
    node.offset = static_cast<std::uint32_t>(tree_.members_.size());
    for (auto it = first; it != pending_.end(); ++it) {
      const auto next = it + 1;
      if (next != pending_.end() && Key(*next) == Key(*it)) {
        // Once per key, however many times it is written.
        if (it == first || Key(*(it - 1)) != Key(*it)) {
          tree_.repeated_.push_back({it->keyOffset, it->keySize, c.node});
        }
        continue;
      }
      tree_.members_.push_back(*it);
    }
    node.size = static_cast<std::uint32_t>(tree_.members_.size()) - node.offset;
    node.end = static_cast<std::uint32_t>(tree_.nodes_.size());
    pending_.erase(first, pending_.end());
    return true;
  }
  bool start_array(std::size_t /*size*/) {
    Open(JsonValue::Kind::Array);
    return true;
  }
  bool end_array() {
    const Container c = containers_.back();
    containers_.pop_back();
    tree_.nodes_[c.node].end = static_cast<std::uint32_t>(tree_.nodes_.size());
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 1: ..." → the readable part.
    std::string_view s = e.what();
    if (const auto p = s.find("] "); s.starts_with("[json.exception.") && p != s.npos) {
      s.remove_prefix(p + 2);
    }
    error_ = std::string(s);
    return false;
  }

  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  using Entry = JsonTree::MemberEntry;
  struct Container {
    std::uint32_t node;
    std::uint32_t firstMember;  // objects: where their members start in `pending_`
  };

  // Stable, so that of a repeated key the last one written comes last (and is kept). Objects in
  // scene files have a handful of keys: insertion sort, with std::stable_sort for large ones.
  void SortByKey(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) const {
    const auto less = [this](const Entry& a, const Entry& b) { return Key(a) < Key(b); };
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

  std::string_view Key(const Entry& e) const {
    return std::string_view(tree_.text_).substr(e.keyOffset, e.keySize);
  }

  std::uint32_t Store(const std::string& s) {
    const auto offset = static_cast<std::uint32_t>(tree_.text_.size());
    tree_.text_.append(s);
    return offset;
  }

  // A new node, counted in the container it is written in.
  std::uint32_t Add(JsonValue::Kind kind) {
    const auto index = static_cast<std::uint32_t>(tree_.nodes_.size());
    tree_.nodes_.emplace_back().kind = kind;
    if (!containers_.empty()) {
      JsonTree::Node& parent = tree_.nodes_[containers_.back().node];
      if (parent.kind == JsonValue::Kind::Array) {
        ++parent.size;
      } else {
        pending_.push_back({key_.keyOffset, key_.keySize, index});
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
    containers_.push_back({index, static_cast<std::uint32_t>(pending_.size())});
  }

  JsonTree& tree_;
  std::vector<Container> containers_;
  std::vector<Entry> pending_;
  Entry key_{0, 0, 0};
  std::string error_;
};

bool JsonTree::Parse(std::string_view text, std::string& error) {
  nodes_.clear();
  members_.clear();
  repeated_.clear();
  text_.clear();
  // Indices are 32-bit: every value takes at least one character of the text.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    error = "the text is too large";
    return false;
  }
  // Rough sizes for scene files, so that the tables rarely grow while reading.
  nodes_.reserve(text.size() / 8 + 16);
  members_.reserve(text.size() / 16 + 16);
  text_.reserve(text.size() / 4 + 16);
  JsonReader reader(*this);
  if (!json::sax_parse(text, &reader)) {
    error = reader.Error();
    nodes_.clear();
    return false;
  }
  return true;
}

std::vector<JsonTree::RepeatedKey> JsonTree::RepeatedKeys() const {
  std::vector<RepeatedKey> out;
  out.reserve(repeated_.size());
  for (const MemberEntry& e : repeated_) {
    out.push_back(
        {JsonValue(*this, e.value), std::string_view(text_).substr(e.keyOffset, e.keySize)});
  }
  return out;
}

JsonValue::Kind JsonValue::GetKind() const {
  return tree_->nodes_[index_].kind;
}

bool JsonValue::Bool() const {
  return tree_->nodes_[index_].boolean;
}

std::int64_t JsonValue::Int() const {
  const auto& n = tree_->nodes_[index_];
  return n.kind == Kind::Unsigned ? static_cast<std::int64_t>(n.whole) : n.integer;
}

std::uint64_t JsonValue::Unsigned() const {
  return tree_->nodes_[index_].whole;
}

double JsonValue::Number() const {
  const auto& n = tree_->nodes_[index_];
  switch (n.kind) {
    case Kind::Integer:
      return static_cast<double>(n.integer);
    case Kind::Unsigned:
      return static_cast<double>(n.whole);
    case Kind::Float:
      return n.number;
    default:
      return 0;
  }
}

std::string_view JsonValue::Text() const {
  const auto& n = tree_->nodes_[index_];
  return std::string_view(tree_->text_).substr(n.offset, n.size);
}

std::string JsonValue::NumberText() const {
  const auto& n = tree_->nodes_[index_];
  switch (n.kind) {
    case Kind::Integer:
      return fmt::format("{}", n.integer);
    case Kind::Unsigned:
      return fmt::format("{}", n.whole);
    case Kind::Float:
      return json(n.number).dump();  // the library's own spelling: 1.5, 1e+300
    default:
      return {};
  }
}

std::size_t JsonValue::Size() const {
  const auto& n = tree_->nodes_[index_];
  return n.kind == Kind::Array || n.kind == Kind::Object ? n.size : 0;
}

std::optional<JsonValue> JsonValue::Find(std::string_view key) const {
  const auto& n = tree_->nodes_[index_];
  if (n.kind != Kind::Object) return std::nullopt;
  const std::string_view text = tree_->text_;
  const auto* first = tree_->members_.data() + n.offset;
  const auto* last = first + n.size;
  const auto* it = std::lower_bound(first, last, key, [&](const auto& e, std::string_view k) {
    return text.substr(e.keyOffset, e.keySize) < k;
  });
  if (it == last || text.substr(it->keyOffset, it->keySize) != key) return std::nullopt;
  return JsonValue(*tree_, it->value);
}

JsonValue::Members JsonValue::ObjectMembers() const {
  const auto& n = tree_->nodes_[index_];
  if (n.kind != Kind::Object) return {*tree_, 0, 0};
  return {*tree_, n.offset, n.size};
}

JsonValue::Elements JsonValue::ArrayElements() const {
  const auto& n = tree_->nodes_[index_];
  if (n.kind != Kind::Array) return {*tree_, 0, 0};
  return {*tree_, index_ + 1, n.end};
}

bool JsonValue::Encloses(const JsonValue& other) const {
  return other.tree_ == tree_ && other.index_ >= index_ && other.index_ < tree_->nodes_[index_].end;
}

JsonValue::Member JsonValue::Members::Iterator::operator*() const {
  const auto& e = tree_->members_[at_];
  return {std::string_view(tree_->text_).substr(e.keyOffset, e.keySize),
          JsonValue(*tree_, e.value)};
}

JsonValue::Elements::Iterator& JsonValue::Elements::Iterator::operator++() {
  at_ = tree_->nodes_[at_].end;
  return *this;
}

}  // namespace platform::scene_detail
