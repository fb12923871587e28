#include "platform/scene/scene_json.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/scene/scene_json_builder.h"

namespace platform::scene_detail {

using json = nlohmann::json;

namespace {

// nlohmann-json's event interface feeding a JsonTreeBuilder.
class LibraryEvents {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  explicit LibraryEvents(JsonTree& tree) : build_(tree) {}

  bool null() {
    build_.Null();
    return true;
  }
  bool boolean(bool b) {
    build_.Bool(b);
    return true;
  }
  bool number_integer(number_integer_t i) {
    build_.Integer(i);
    return true;
  }
  bool number_unsigned(number_unsigned_t u) {
    build_.Unsigned(u);
    return true;
  }
  bool number_float(number_float_t d, const string_t& /*text*/) {
    build_.Float(d);
    return true;
  }
  bool string(string_t& s) {
    build_.String(s);
    return true;
  }
  bool binary(binary_t& /*bytes*/) {  // not produced by JSON text
    error_ = "binary data is not JSON";
    return false;
  }
  bool start_object(std::size_t /*size*/) {
    build_.StartObject();
    return true;
  }
  bool key(string_t& k) {
    build_.Key(k);
    return true;
  }
  bool end_object() {
    build_.EndObject();
    return true;
  }
  bool start_array(std::size_t /*size*/) {
    build_.StartArray();
    return true;
  }
  bool end_array() {
    build_.EndArray();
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
  JsonTreeBuilder build_;
  std::string error_;
};

}  // namespace

bool JsonTree::Reset(std::string_view text, std::string& error) {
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
  return true;
}

bool JsonTree::Parse(std::string_view text, std::string& error) {
  return ParseOwn(text) || ParseWithLibrary(text, error);
}

bool JsonTree::ParseWithLibrary(std::string_view text, std::string& error) {
  if (!Reset(text, error)) return false;
  LibraryEvents events(*this);
  if (!json::sax_parse(text, &events)) {
    error = events.Error();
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
