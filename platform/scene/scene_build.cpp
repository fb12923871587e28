// Building checked scene data: objects and components first, then fields (so references
// find every object of the file), then active flags, all inside one engine batch.

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_plan.h"
#include "platform/ui/rect_layout.h"

namespace platform::scene_detail {
namespace {

// Remembers which plan a component came from, so that SetFields can run after the objects exist.
// The pointers are borrowed: the plan must outlive the list.
struct MadeComponent {
  Component* component;
  const ComponentPlan* plan;
  const ObjectPlan* object;
};

// The field's reference slots, taken in the order the checker wrote them (depth-first, as
// the value holds its handles).
struct Slots {
  // A cursor into FilePlan::refs, passed by reference through the whole recursion of Relink so
  // that each handle met takes the next slot.
  const RefSlot* next;
  const RefSlot* end;
};

// `value` with its handles pointing at the objects built.
bool Relink(const Value& value, Slots& slots, const std::vector<Object*>& built, Value& out,
            std::string& error) {
  // Every handle uses up one slot, null references too. Returning without taking one would shift
  // the later handles onto the wrong objects.
  if (value.AsHandle()) {
    if (slots.next == slots.end) {
      error = "the checked value has more handles than references";
      return false;
    }
    const RefSlot& slot = *slots.next++;
    Object* object = slot.object >= 0 ? built[static_cast<std::size_t>(slot.object)] : nullptr;
    if (slot.object >= 0 && !object) {
      error = "the object it refers to was not built";
      return false;
    }
    // A negative slot.object means a null reference and gives an empty handle, even when the slot
    // names a component type.
    if (!object || !slot.component) {
      out = Value::Handle(object);
      return true;
    }
    // Takes the first live component that fits the wanted type; with several of that type on one
    // object, the later ones cannot be reached by a reference.
    for (const auto& c : object->Components()) {
      const TypeInfo* t = c->IsAlive() ? TypeRegistry::TypeOf(*c) : nullptr;
      if (t && t->DerivesFrom(*slot.component)) {
        out = Value::Handle(c.get());
        return true;
      }
    }
    error = fmt::format("object \"{}\" has no {}", object->Name(), slot.component->Name());
    return false;
  }
  if (const Value::List* list = value.AsList()) {
    Value::List elements;
    elements.reserve(list->size());
    for (const Value& e : *list) {
      if (!Relink(e, slots, built, elements.emplace_back(), error)) return false;
    }
    out = Value::MakeList(std::move(elements));
    return true;
  }
  if (const Value::Record* record = value.AsRecord()) {
    Value::Record fields;
    fields.reserve(record->size());
    for (const auto& [name, v] : *record) {
      if (!Relink(v, slots, built, fields.emplace_back(name, Value()).second, error)) return false;
    }
    out = Value::MakeRecord(std::move(fields));
    return true;
  }
  out = value;
  return true;
}

// Runs once the file's objects are built, so a field may refer to an object that comes later in
// the file. A field that fails is logged and the rest are still set.
void SetFields(const FilePlan& plan, const std::vector<MadeComponent>& made,
               const std::vector<Object*>& built) {
  for (const MadeComponent& m : made) {
    // dynamic_cast<void*> gives the address of the complete object, which can differ from that of
    // its Component base.
    const Instance self{dynamic_cast<void*>(m.component), m.plan->type, Ref<Trackable>(m.component),
                        true};
    for (const FieldPlan& f : m.plan->fields) {
      std::string why;
      bool ok = true;
      if (f.refCount > 0) {
        // The field owns a contiguous run of slots: firstRef 3 with refCount 2 means refs[3] and
        // refs[4].
        const RefSlot* first = plan.refs.data() + f.firstRef;
        Slots slots{first, first + f.refCount};
        Value live;
        ok = Relink(f.value, slots, built, live, why) && f.member->Set(self, live, why);
      } else {
        ok = f.member->Set(self, f.value, why);
      }
      // Checked data fits; a failure here is a fault of the registry, not of the data.
      if (!ok) {
        Log::Error(fmt::format("{}: object {}: field {}.{}: {}", plan.file, m.object->id,
                               m.plan->type->Name(), f.member->Name(), why));
      }
    }
  }
}

// Writes the rect's keys by name through the type registry; keys left out keep RectLayout's
// defaults. `rect` must be a record, as AsRecord is dereferenced unchecked.
void SetRect(Object& object, const Value& rect, const FilePlan& plan, const ObjectPlan& o) {
  auto& layout = object.AddComponent<RectLayout>();
  const Instance self = Instance::Of(static_cast<Trackable*>(&layout));
  for (const auto& [name, value] : *rect.AsRecord()) {
    std::string why;
    const MemberInfo* m = TypeOf<RectLayout>().FindMember(name);
    if (!m || !m->Set(self, value, why)) {
      Log::Error(fmt::format("{}: object {}: field rect.{}: {}", plan.file, o.id, name, why));
    }
  }
}

}  // namespace

// Builds the plan under `parent`, or at the top of the scene when that is null, and returns the
// first root, or null if there is none. Template instances recurse with their own plan, `built`
// list and batch.
Object* Build(const FilePlan& plan, Scene& scene, Object* parent) {
  Engine& engine = scene.GetEngine();
  engine.BeginBatch();
  std::vector<Object*> built(plan.objects.size(), nullptr);
  std::vector<MadeComponent> made;
  std::size_t componentCount = 0;
  for (const ObjectPlan& o : plan.objects)
    componentCount += o.components.size();
  made.reserve(componentCount);
  Object* first = nullptr;

  for (std::size_t i = 0; i < plan.objects.size(); ++i) {
    const ObjectPlan& o = plan.objects[i];
    // Indices refer to earlier entries of `built`, so the plan must list a parent before its
    // children.
    Object* under = o.parent >= 0 ? built[static_cast<std::size_t>(o.parent)] : parent;
    Object* object = nullptr;
    if (o.instance) {
      object = Build(*o.instance, scene, under);
      // A template that yields no root leaves built[i] null, and Relink then reports references to
      // it.
      if (!object) continue;
      if (!o.name.empty()) object->SetName(o.name);
    } else {
      object = under ? &under->CreateChild(o.name) : &engine.CreateObject(o.name, &scene);
      object->ReserveComponents(o.components.size() + (o.rect ? 1 : 0));
      for (const ComponentPlan& c : o.components) {
        Component& added = object->AddComponent(c.type->Create(), c.type->Traits());
        if (!c.enabled) added.SetEnabled(false);
        made.push_back({&added, &c, &o});
      }
      if (o.rect) SetRect(*object, *o.rect, plan, o);
    }
    // Optional values are applied only when given, so an instance keeps what its template set for
    // the others.
    if (o.tag) object->SetTag(*o.tag);
    if (o.layer) object->SetLayer(*o.layer);
    if (o.position) object->SetLocalPosition(*o.position);
    if (o.rotation) object->SetLocalEuler(*o.rotation);
    if (o.scale) object->SetLocalScale(*o.scale);
    built[i] = object;
    if (!first && o.parent < 0) first = object;
  }

  SetFields(plan, made, built);

  // For an instance this overrides the active flag that the nested Build gave the template's root.
  for (std::size_t i = 0; i < plan.objects.size(); ++i) {
    const ObjectPlan& o = plan.objects[i];
    if (built[i] && o.active) built[i]->SetActive(*o.active);
  }
  engine.EndBatch();
  return first;
}

// Walks the plan as Build does but creates nothing: it flattens the file and its templates into
// `out.objects`. Instances can add several entries there, so positions differ from plan indices
// and `paths` keeps each plan object's path for its children.
void Describe(const FilePlan& plan, const std::string& pathPrefix, SceneData& out) {
  std::vector<std::string> paths(plan.objects.size());
  for (std::size_t i = 0; i < plan.objects.size(); ++i) {
    const ObjectPlan& o = plan.objects[i];
    const std::string& parentPath =
        o.parent >= 0 ? paths[static_cast<std::size_t>(o.parent)] : pathPrefix;
    const std::size_t firstNested = out.objects.size();
    if (o.instance) {
      Describe(*o.instance, parentPath, out);
      if (out.objects.size() > firstNested) {
        SceneDataObject& root = out.objects[firstNested];
        if (!o.name.empty() && o.name != root.name) {
          // Renaming the instance root renames the paths below it.
          const std::string oldPath = root.path;
          root.name = o.name;
          root.path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
          // The old root path is cut off as a prefix: with parent "Level" and "Duck" renamed to
          // "Bob", "Level/Duck/Wing" becomes "Level/Bob" + "/Wing".
          for (std::size_t k = firstNested + 1; k < out.objects.size(); ++k) {
            out.objects[k].path = root.path + out.objects[k].path.substr(oldPath.size());
          }
        }
        if (o.active) root.active = *o.active;
        paths[i] = root.path;
      }
      continue;
    }
    SceneDataObject d;
    d.file = plan.file;
    d.id = o.id;
    d.name = o.name;
    d.path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
    d.active = o.active.value_or(true);
    for (const ComponentPlan& c : o.components) {
      SceneDataComponent dc;
      dc.type = c.type;
      dc.enabled = c.enabled;
      // Handles in these values are still the empty ones left by the check, since there are no
      // objects to point them at.
      for (const FieldPlan& f : c.fields)
        dc.fields.emplace_back(f.member, f.value);
      d.components.push_back(std::move(dc));
    }
    paths[i] = d.path;
    out.objects.push_back(std::move(d));
  }
}

}  // namespace platform::scene_detail
