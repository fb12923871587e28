// Keys written more than once in one JSON object of a file: one error line each, naming the
// scene object the key lies in.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/scene/scene_check.h"

namespace platform::scene_detail {

// Keys written twice in one object: a line for each, naming the scene object the key lies in
// and the way down to it from there ("components[0].fields"). One pass over the file's
// values, without recursion (values may nest deep); what lies in the dropped value of a
// repeated key is not visited, that key being reported. Sorted, so that the order keys are
// written in does not change the report.
void FileChecker::RepeatedKeys(const JsonTree& tree) {
  auto repeated = tree.RepeatedKeys();
  if (repeated.empty()) return;
  const auto before = [](const auto& a, const auto& b) { return a.object.Before(b.object); };
  std::stable_sort(repeated.begin(), repeated.end(), before);  // an object's keys stay sorted

  struct Frame {
    JsonValue::Members::Iterator member, membersEnd;
    JsonValue::Elements::Iterator element, elementsEnd;
    std::size_t index;      // of the next element
    std::size_t pathSize;   // of `path` at this value
    std::size_t pathStart;  // in `path`, where the way down from the scene object starts
    int steps;              // below the scene object
    std::ptrdiff_t owner;   // the scene object (index in the plan), -1 for none
  };
  std::string path;
  std::vector<std::string> lines;
  std::vector<Frame> stack;
  const auto enter = [&](const JsonValue& v, std::ptrdiff_t owner, std::size_t pathStart,
                         int steps) {
    if (v.IsObject()) {
      // A scene object: the way down starts again from it.
      const auto o =
          std::lower_bound(objectValues_.begin(), objectValues_.end(), v,
                           [](const JsonValue& a, const JsonValue& b) { return a.Before(b); });
      if (o != objectValues_.end() && *o == v) {
        owner = o - objectValues_.begin();
        pathStart = path.size();
        steps = 0;
      }
      const JsonTree::RepeatedKey probe{v, {}};
      for (auto r = std::lower_bound(repeated.begin(), repeated.end(), probe, before);
           r != repeated.end() && r->object == v; ++r) {
        std::string where;
        if (owner >= 0) {
          where = fmt::format("object {}: ", plan_.objects[static_cast<std::size_t>(owner)].id);
        }
        if (path.size() > pathStart) where += fmt::format("{}: ", path.substr(pathStart));
        lines.push_back(fmt::format("{}: {}duplicate key \"{}\"", plan_.file, where, r->key));
      }
    }
    const auto members = v.ObjectMembers();
    const auto elements = v.ArrayElements();
    stack.push_back(Frame{members.begin(), members.end(), elements.begin(), elements.end(), 0,
                          path.size(), pathStart, steps, owner});
  };
  enter(tree.Root(), -1, 0, 0);
  while (!stack.empty()) {
    Frame& f = stack.back();
    path.resize(f.pathSize);
    std::optional<JsonValue> next;
    if (f.member != f.membersEnd) {
      const auto [key, value] = *f.member;
      ++f.member;
      // More than kMaxDepth steps down, the way is cut short; the line still names the key.
      if (f.steps < kMaxDepth) {
        if (path.size() > f.pathStart) path += '.';
        path += key;
      }
      next = value;
    } else if (f.element != f.elementsEnd) {
      next = *f.element;
      ++f.element;
      if (f.steps < kMaxDepth) path += fmt::format("[{}]", f.index);
      ++f.index;
    } else {
      stack.pop_back();
      continue;
    }
    enter(*next, f.owner, f.pathStart, f.steps + 1);  // `f` is read before the stack grows
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (auto& line : lines)
    errors_.push_back(std::move(line));
}

}  // namespace platform::scene_detail
