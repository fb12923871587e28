/*
 * Reads JSON text into the flat tables of a JsonTree and answers the lookups that need more than
 * an inline read. Parsing tries the tree's own reader first, and the library's only when that one
 * declines the text. The library's events go through an adapter to a JsonTreeBuilder, which
 * appends straight to the tree being filled. Lookups then rely on what the builder left: each
 * object's members are contiguous, sorted by key and free of duplicates.
 */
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
  // The library sends numbers with a minus sign here and other whole numbers to number_unsigned,
  // so 5 becomes Unsigned and -5 Integer.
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
  // The builder holds the key until the next value or container start, which is then entered under
  // it.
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
    // Range errors arrive here too, such as a number too big for a double, and lose their prefix
    // the same way.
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
  // 1600 bytes of text reserve room for 216 nodes, 116 members and 416 characters; denser text
  // just makes the tables grow.
  members_.reserve(text.size() / 16 + 16);
  text_.reserve(text.size() / 4 + 16);
  return true;
}

// `error` stays untouched when the first reader succeeds. Otherwise the second starts from tables
// emptied by Reset, so nothing half-read carries over.
bool JsonTree::Parse(std::string_view text, std::string& error) {
  return ParseOwn(text) || ParseWithLibrary(text, error);
}

bool JsonTree::ParseWithLibrary(std::string_view text, std::string& error) {
  if (!Reset(text, error)) return false;
  LibraryEvents events(*this);
  if (!json::sax_parse(text, &events)) {
    error = events.Error();
    // Containers still open at the failure have no span or end yet, so the partial nodes must not
    // be read.
    nodes_.clear();
    return false;
  }
  return true;
}

// The keys are views into `text_`, so they last only until the tree is parsed again or destroyed.
std::vector<JsonTree::RepeatedKey> JsonTree::RepeatedKeys() const {
  std::vector<RepeatedKey> out;
  out.reserve(repeated_.size());
  for (const MemberEntry& e : repeated_) {
    out.push_back(
        {JsonValue(*this, e.value), std::string_view(text_).substr(e.keyOffset, e.keySize)});
  }
  return out;
}

std::string JsonValue::NumberText() const {
  const auto& n = tree_->nodes_[index_];
  switch (n.kind) {
    case Kind::Integer:
      return fmt::format("{}", n.integer);
    case Kind::Unsigned:
      return fmt::format("{}", n.whole);
    case Kind::Float:
      // Keeps a float recognisable: 1.0 gives "1.0", not "1".
      return json(n.number).dump();  // the library's own spelling: 1.5, 1e+300
    default:
      return {};
  }
}

std::optional<JsonValue> JsonValue::Find(std::string_view key) const {
  const auto& n = tree_->nodes_[index_];
  if (n.kind != Kind::Object) return std::nullopt;
  const char* const text = tree_->text_.data();
  const auto keyOf = [text](const JsonTree::MemberEntry& e) {
    return std::string_view(text + e.keyOffset, e.keySize);
  };
  const auto* first = tree_->members_.data() + n.span.offset;
  const auto* last = first + n.span.size;
  const JsonTree::MemberEntry* found = nullptr;
  if (n.span.size <= 8) {
    // The objects of scene files are small: a look at each key, its length first.
    for (const auto* e = first; e != last; ++e) {
      if (e->keySize == key.size() && keyOf(*e) == key) {
        found = e;
        break;
      }
    }
  } else {
    // This needs the same byte order the builder sorted by. The search stops at the first key not
    // less than `key`, which may be a different one: "bb" among "a" to "i" lands on "c", hence the
    // equality check.
    const auto* it = std::lower_bound(
        first, last, key, [&](const auto& e, std::string_view k) { return keyOf(e) < k; });
    if (it != last && keyOf(*it) == key) found = it;
  }
  if (!found) return std::nullopt;
  return JsonValue(*tree_, found->value);
}

}  // namespace platform::scene_detail
