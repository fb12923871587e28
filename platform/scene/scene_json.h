#pragma once

// A scene or template file parsed for checking: every JSON value in one flat array, all text in
// one buffer, so reading a large file costs a few allocations and dropping it costs nothing
// per value. Objects list their members sorted by key, so checking reports a file's problems in
// the same order whatever order its keys are written in. A key written more than once in one
// object is listed in RepeatedKeys() (the object keeps its last value, for reading on), so
// that the file can be refused. Not for use outside platform/scene.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::scene_detail {

class JsonTree;

// One value inside a JsonTree; cheap to copy, valid while its tree lives.
class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, Text, Array, Object };

  struct Member;
  class Members;
  class Elements;

  JsonValue(const JsonTree& tree, std::uint32_t index) : tree_(&tree), index_(index) {}

  [[nodiscard]] Kind GetKind() const;
  [[nodiscard]] bool IsNull() const { return GetKind() == Kind::Null; }
  [[nodiscard]] bool IsBool() const { return GetKind() == Kind::Bool; }
  // Integer or Unsigned (a whole number written without a fraction or exponent).
  [[nodiscard]] bool IsInteger() const {
    return GetKind() == Kind::Integer || GetKind() == Kind::Unsigned;
  }
  // A whole number at or above zero.
  [[nodiscard]] bool IsUnsigned() const { return GetKind() == Kind::Unsigned; }
  [[nodiscard]] bool IsFloat() const { return GetKind() == Kind::Float; }
  [[nodiscard]] bool IsNumber() const { return IsInteger() || IsFloat(); }
  [[nodiscard]] bool IsText() const { return GetKind() == Kind::Text; }
  [[nodiscard]] bool IsArray() const { return GetKind() == Kind::Array; }
  [[nodiscard]] bool IsObject() const { return GetKind() == Kind::Object; }

  // Reads; each is meaningful only for values of its kind.
  [[nodiscard]] bool Bool() const;
  [[nodiscard]] std::int64_t Int() const;  // an Integer, or an Unsigned taken as signed
  [[nodiscard]] std::uint64_t Unsigned() const;
  [[nodiscard]] double Number() const;  // any number
  [[nodiscard]] std::string_view Text() const;
  // A number as JSON writes it ("5", "1.5", "3000000000"), for error lines.
  [[nodiscard]] std::string NumberText() const;

  // Element count of an array, member count of an object (repeated keys counted once).
  [[nodiscard]] std::size_t Size() const;
  // An object's member by key; none when absent or when this is not an object.
  [[nodiscard]] std::optional<JsonValue> Find(std::string_view key) const;
  [[nodiscard]] bool Contains(std::string_view key) const { return Find(key).has_value(); }
  // An object's members sorted by key; an array's elements in order (empty for other kinds).
  [[nodiscard]] Members ObjectMembers() const;
  [[nodiscard]] Elements ArrayElements() const;

  // The same value of the same tree.
  bool operator==(const JsonValue& other) const = default;
  // Whether `other` is this value or lies inside it.
  [[nodiscard]] bool Encloses(const JsonValue& other) const;
  // Whether this value starts before `other` in the text (values of one tree).
  [[nodiscard]] bool Before(const JsonValue& other) const { return index_ < other.index_; }

 private:
  const JsonTree* tree_;
  std::uint32_t index_;
};

struct JsonValue::Member {
  std::string_view key;
  JsonValue value;
};

class JsonValue::Members {
 public:
  class Iterator {
   public:
    Iterator(const JsonTree& tree, std::uint32_t at) : tree_(&tree), at_(at) {}
    Member operator*() const;
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const JsonTree* tree_;
    std::uint32_t at_;  // index in the tree's member table
  };
  Members(const JsonTree& tree, std::uint32_t first, std::uint32_t count)
      : tree_(&tree), first_(first), count_(count) {}
  [[nodiscard]] Iterator begin() const { return {*tree_, first_}; }
  [[nodiscard]] Iterator end() const { return {*tree_, first_ + count_}; }

 private:
  const JsonTree* tree_;
  std::uint32_t first_;
  std::uint32_t count_;
};

class JsonValue::Elements {
 public:
  class Iterator {
   public:
    Iterator(const JsonTree& tree, std::uint32_t at) : tree_(&tree), at_(at) {}
    JsonValue operator*() const { return {*tree_, at_}; }
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const JsonTree* tree_;
    std::uint32_t at_;  // node index of the current element
  };
  Elements(const JsonTree& tree, std::uint32_t first, std::uint32_t end)
      : tree_(&tree), first_(first), end_(end) {}
  [[nodiscard]] Iterator begin() const { return {*tree_, first_}; }
  [[nodiscard]] Iterator end() const { return {*tree_, end_}; }

 private:
  const JsonTree* tree_;
  std::uint32_t first_;
  std::uint32_t end_;
};

class JsonTree {
 public:
  // Parses `text` (strict JSON, as nlohmann-json reads it). False with `error` set to the
  // parser's message ("parse error at line 1, column 24: ...") when the text is not JSON.
  // Our own reader goes first; text it does not take is read again by nlohmann-json, which
  // then gives the tree or the message.
  bool Parse(std::string_view text, std::string& error);

  // The two readers behind Parse, each alone, so that they can be compared. Both leave the
  // same tree for the same text. ParseOwn has no message: false is all it says.
  bool ParseOwn(std::string_view text);
  bool ParseWithLibrary(std::string_view text, std::string& error);

  // The document's top value; only after a successful Parse.
  [[nodiscard]] JsonValue Root() const { return {*this, 0}; }

  // A key written more than once in one object, listed once per object and key.
  struct RepeatedKey {
    JsonValue object;
    std::string_view key;
  };
  // In the order the objects end in the text, each object's keys sorted.
  [[nodiscard]] std::vector<RepeatedKey> RepeatedKeys() const;

 private:
  friend class JsonValue;
  friend class JsonTreeBuilder;

  // 16 bytes: a large file has one per value, written once and read by every check.
  struct Node {
    // Text: where in `text_`; object: its first entry in `members_`, and how many; array: how
    // many elements (`offset` unused).
    struct Span {
      std::uint32_t offset;
      std::uint32_t size;
    };
    JsonValue::Kind kind = JsonValue::Kind::Null;
    std::uint32_t end = 0;  // node index one past this value and everything inside it
    union {
      bool boolean;
      std::int64_t integer;
      std::uint64_t whole;
      double number;
      Span span;
    };
    Node() : integer(0) {}
  };
  static_assert(sizeof(Node) == 16);
  struct MemberEntry {
    std::uint32_t keyOffset;  // in `text_`
    std::uint32_t keySize;
    std::uint32_t value;  // node index
  };

  std::vector<Node> nodes_;
  std::vector<MemberEntry> members_;
  std::vector<MemberEntry> repeated_;  // value: the object's node index
  std::string text_;

  // Empties the tables and sizes them for `text`; false when its size does not fit the
  // 32-bit indices.
  bool Reset(std::string_view text, std::string& error);
};

// Reads of a value, inline: checking a file makes millions of them.

inline JsonValue::Kind JsonValue::GetKind() const {
  return tree_->nodes_[index_].kind;
}

inline bool JsonValue::Bool() const {
  return tree_->nodes_[index_].boolean;
}

inline std::int64_t JsonValue::Int() const {
  const auto& n = tree_->nodes_[index_];
  return n.kind == Kind::Unsigned ? static_cast<std::int64_t>(n.whole) : n.integer;
}

inline std::uint64_t JsonValue::Unsigned() const {
  return tree_->nodes_[index_].whole;
}

inline double JsonValue::Number() const {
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

inline std::string_view JsonValue::Text() const {
  const auto& n = tree_->nodes_[index_];
  return {tree_->text_.data() + n.span.offset, n.span.size};
}

inline std::size_t JsonValue::Size() const {
  const auto& n = tree_->nodes_[index_];
  return n.kind == Kind::Array || n.kind == Kind::Object ? n.span.size : 0;
}

inline JsonValue::Members JsonValue::ObjectMembers() const {
  const auto& n = tree_->nodes_[index_];
  if (n.kind != Kind::Object) return {*tree_, 0, 0};
  return {*tree_, n.span.offset, n.span.size};
}

inline JsonValue::Elements JsonValue::ArrayElements() const {
  const auto& n = tree_->nodes_[index_];
  if (n.kind != Kind::Array) return {*tree_, 0, 0};
  return {*tree_, index_ + 1, n.end};
}

inline bool JsonValue::Encloses(const JsonValue& other) const {
  return other.tree_ == tree_ && other.index_ >= index_ && other.index_ < tree_->nodes_[index_].end;
}

inline JsonValue::Member JsonValue::Members::Iterator::operator*() const {
  const auto& e = tree_->members_[at_];
  return {std::string_view(tree_->text_.data() + e.keyOffset, e.keySize),
          JsonValue(*tree_, e.value)};
}

inline JsonValue::Elements::Iterator& JsonValue::Elements::Iterator::operator++() {
  at_ = tree_->nodes_[at_].end;
  return *this;
}

}  // namespace platform::scene_detail
