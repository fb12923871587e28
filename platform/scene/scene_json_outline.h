#pragma once

// A JsonTree written out in one canonical line of text: every value reachable from the root in
// text order, with its kind and exact value (a float by its bits), each object's keys in the
// order the tree lists them, and the repeated keys with the place of their object. Two trees
// hold the same values exactly when their outlines are equal, which is how the two readers
// behind JsonTree::Parse are compared. Not for use outside platform/scene and its tests.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/scene/scene_json.h"

namespace platform::scene_detail {

inline std::string Outline(const JsonTree& tree) {
  std::string out;
  std::vector<JsonValue> seen;  // in text order
  const auto text = [&](char tag, std::string_view s) {
    out += fmt::format("{}{}:", tag, s.size());
    out += s;
    out += ' ';
  };
  // An explicit stack: trees may nest deeper than a call stack allows.
  struct Step {
    JsonValue value;
    bool close;  // the end of a container, written after its content
  };
  std::vector<Step> stack{{tree.Root(), false}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const JsonValue v = step.value;
    if (step.close) {
      out += v.IsArray() ? "] " : "} ";
      continue;
    }
    seen.push_back(v);
    switch (v.GetKind()) {
      case JsonValue::Kind::Null:
        out += "null ";
        break;
      case JsonValue::Kind::Bool:
        out += v.Bool() ? "true " : "false ";
        break;
      case JsonValue::Kind::Integer:
        out += fmt::format("i{} ", v.Int());
        break;
      case JsonValue::Kind::Unsigned:
        out += fmt::format("u{} ", v.Unsigned());
        break;
      case JsonValue::Kind::Float:
        out += fmt::format("f{:x} ", std::bit_cast<std::uint64_t>(v.Number()));
        break;
      case JsonValue::Kind::Text:
        text('s', v.Text());
        break;
      case JsonValue::Kind::Array: {
        out += fmt::format("[{} ", v.Size());
        stack.push_back({v, true});
        const std::size_t at = stack.size();
        for (const JsonValue e : v.ArrayElements())
          stack.push_back({e, false});
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
        break;
      }
      case JsonValue::Kind::Object: {
        out += fmt::format("{{{} ", v.Size());
        stack.push_back({v, true});
        const std::size_t at = stack.size();
        // Keys are written as the values are pushed, and so ahead of them: still canonical.
        for (const auto& [k, member] : v.ObjectMembers()) {
          text('k', k);
          stack.push_back({member, false});
        }
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
        break;
      }
    }
  }
  for (const auto& r : tree.RepeatedKeys()) {
    std::size_t place = 0;
    while (place < seen.size() && !(seen[place] == r.object))
      ++place;
    out += fmt::format("repeated@{} ", place);
    text('k', r.key);
  }
  return out;
}

}  // namespace platform::scene_detail
