// References between the objects of a file, checked once every id is known, and the way
// down to a reference for its error line.

#include <string>

#include <fmt/format.h>

#include "platform/scene/scene_check.h"
#include "platform/ui/rect_layout.h"

namespace platform::scene_detail {

// Builds text such as "Mover.targets[1].to": starts from type and field, then descends from the
// field's value to `at`, each time entering the one child that encloses it. Array steps add "[i]",
// object steps add ".key".
std::string PathText(const FieldSite& site, const JsonValue& at) {
  std::string text = fmt::format("{}.{}", site.type, site.field);
  JsonValue here = site.value;
  while (here != at) {
    bool stepped = false;
    if (here.IsArray()) {
      std::size_t i = 0;
      for (const JsonValue e : here.ArrayElements()) {
        if (e.Encloses(at)) {
          text += fmt::format("[{}]", i);
          here = e;
          stepped = true;
          break;
        }
        ++i;
      }
    } else {
      for (const auto& [k, v] : here.ObjectMembers()) {
        if (v.Encloses(at)) {
          text += fmt::format(".{}", k);
          here = v;
          stepped = true;
          break;
        }
      }
    }
    // No child encloses `at`, so the text gathered so far is returned; without this exit the loop
    // would never end.
    if (!stepped) break;
  }
  return text;
}

// An instance has no components of its own in the plan, so the template's first object answers for
// it. The call recurses because that object may itself be an instance.
const std::vector<ComponentPlan>& FileChecker::ComponentsOf(const ObjectPlan& o) const {
  if (o.instance && !o.instance->objects.empty()) return ComponentsOf(o.instance->objects.front());
  return o.components;
}

// Needs every object's id in plan_.ids, which is why a reference may name an object written later
// in the file.
void FileChecker::CheckRefs() {
  for (const PendingRef& r : pending_) {
    const std::string& from = plan_.objects[r.site.object].id;
    auto it = plan_.ids.find(r.target);
    if (it == plan_.ids.end()) {
      ObjectError(from, fmt::format("field {}: no object with id \"{}\"", PathText(r.site, r.at),
                                    r.target));
      continue;
    }
    plan_.refs[r.slot].object = static_cast<std::ptrdiff_t>(it->second);
    // Without a required component type, finding the object is enough.
    if (!r.component) continue;
    // An object written with `rect` gets its RectLayout from that.
    const ObjectPlan& target = plan_.objects[it->second];
    bool found = target.rect && TypeOf<RectLayout>().DerivesFrom(*r.component);
    for (const auto& c : ComponentsOf(target)) {
      if (c.type->DerivesFrom(*r.component)) {
        found = true;
        break;
      }
    }
    if (!found) {
      ObjectError(from, fmt::format("field {}: object \"{}\" has no {}", PathText(r.site, r.at),
                                    r.target, r.component->Name()));
    }
  }
}

}  // namespace platform::scene_detail
