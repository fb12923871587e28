// Fields that scene data must fill: members registered with NotEmptyAttribute.

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/scene/scene_plan.h"

namespace platform::scene_detail {
namespace {

// The marked fields and properties of `type`, inherited ones included; looked up once per
// type (the registry does not change after start-up).
const std::vector<const MemberInfo*>& MarkedMembers(const TypeInfo& type) {
  static std::unordered_map<const TypeInfo*, std::vector<const MemberInfo*>> cache;
  auto [it, added] = cache.try_emplace(&type);
  if (added) {
    for (const MemberInfo* m : type.Members()) {
      if ((m->IsField() || m->IsProperty()) && m->FindAttribute(kNotEmptyAttribute))
        it->second.push_back(m);
    }
  }
  return it->second;
}

}  // namespace

void CheckNotEmptyFields(const FilePlan& plan, std::vector<std::string>& errors) {
  for (const ObjectPlan& object : plan.objects) {
    for (const ComponentPlan& component : object.components) {
      if (!component.type) continue;
      for (const MemberInfo* m : MarkedMembers(*component.type)) {
        const auto given = std::find_if(component.fields.begin(), component.fields.end(),
                                        [m](const FieldPlan& f) { return f.member == m; });
        const Value::List* list = given == component.fields.end() ? nullptr : given->value.AsList();
        if (list && !list->empty()) continue;
        errors.push_back(fmt::format("{}: object {}: field {}.{}: {}", plan.file, object.id,
                                     component.type->Name(), m->Name(),
                                     list ? "needs at least one element, got an empty list"
                                          : "must be given, with at least one element"));
      }
    }
  }
}

}  // namespace platform::scene_detail
