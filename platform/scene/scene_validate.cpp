// Reading and checking scene and template files: every problem becomes one error line
// "file: object <id>: field <name>: what"; nothing is built from a file with problems.
// This file checks the objects and their components; scene_convert.cpp converts field
// values, scene_references.cpp checks references.

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/reflect/physical_limits.h"
#include "platform/scene/scene_check.h"
#include "platform/ui/rect_layout.h"

namespace platform::scene_detail {
namespace {

struct LayerName {
  std::string_view name;
  int layer;
};
// Numbers left out here, such as 3, can still be given as a number in the data.
constexpr std::array<LayerName, 5> kLayers = {
    {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}}};

}  // namespace

// Checks the top level, then walks each root depth first. A wrong document kind or a missing list
// ends the check; unknown keys and a wrong root count are reported and the walk goes on, so one
// run shows as many problems as it can.
void FileChecker::Objects(const JsonValue& doc) {
  if (!doc.IsObject()) {
    Error(fmt::format("expected an object with \"objects\", got {}", JsonKind(doc)));
    return;
  }
  for (const auto& [k, v] : doc.ObjectMembers()) {
    if (k != "objects") Error(fmt::format("unknown key \"{}\"", k));
  }
  const auto roots = doc.Find("objects");
  if (!roots || !roots->IsArray()) {
    Error("\"objects\" must be a list of objects");
    return;
  }
  if (plan_.isTemplate && roots->Size() != 1) {
    Error(fmt::format("a template has exactly one root object, this one has {}", roots->Size()));
  }
  // Counts roots only. Nested children land in the same vector, so it can still reallocate while
  // Node runs.
  plan_.objects.reserve(roots->Size());  // at least
  std::size_t i = 0;
  for (const JsonValue root : roots->ArrayElements())
    Node(root, -1, i++, 0);
  // Must follow the walk over all roots: before that, an id further down the file would be
  // reported as missing.
  CheckRefs();
}

void FileChecker::Error(const std::string& what) {
  errors_.push_back(fmt::format("{}: {}", plan_.file, what));
}

void FileChecker::ObjectError(const std::string& id, const std::string& what) {
  errors_.push_back(fmt::format("{}: object {}: {}", plan_.file, id, what));
}

// Converts with the same Converter as component fields, then checks the coordinates. Either
// failure adds one error line and gives nullopt, which leaves the caller's optional unset.
std::optional<Vec3> FileChecker::Vector(const JsonValue& j, const std::string& id,
                                        std::string_view key) {
  std::string why;
  Converter c(types_);
  Value v;
  if (!c.Convert(j, TypeOf<Vec3>(), Path::Root(key), v, why)) {
    ObjectError(id, why);
    return std::nullopt;
  }
  if (auto problem = CoordinateProblem(v)) {
    ObjectError(id, fmt::format("field {}: {}", key, *problem));
    return std::nullopt;
  }
  return *v.AsVec3();
}

// Each key is handled separately, so a bad position does not hide a bad scale. A key that is
// absent leaves its optional untouched.
void FileChecker::Transform(const JsonValue& t, ObjectPlan& o) {
  if (!t.IsObject()) {
    ObjectError(o.id, fmt::format("field transform: {}", Expected("an object", t)));
    return;
  }
  for (const auto& [k, v] : t.ObjectMembers()) {
    if (k == "position") {
      o.position = Vector(v, o.id, "transform.position");
    } else if (k == "rotation") {
      o.rotation = Vector(v, o.id, "transform.rotation");
    } else if (k == "scale") {
      o.scale = Vector(v, o.id, "transform.scale");
    } else {
      ObjectError(o.id, fmt::format("field transform: unknown key \"{}\"", k));
    }
  }
}

// `rect` holds the fields of the RectLayout the object gets.
void FileChecker::RectField(const JsonValue& r, ObjectPlan& o) {
  if (!r.IsObject()) {
    ObjectError(o.id, fmt::format("field rect: {}", Expected("an object", r)));
    return;
  }
  const TypeInfo& layout = TypeOf<RectLayout>();
  Value::Record fields;
  bool ok = true;
  for (const auto& [k, v] : r.ObjectMembers()) {
    const MemberInfo* m = layout.FindMember(k);
    // Only fields that RectLayout itself declares are accepted; inherited members and properties
    // count as unknown keys.
    if (!m || !m->IsField() || &m->DeclaringType() != &layout) {
      ObjectError(o.id, fmt::format("field rect.{}: unknown key \"{}\"", k, k));
      ok = false;
      continue;
    }
    Converter c(types_);
    Value value;
    std::string why;
    if (!c.Convert(v, *m->ValueType(), Path::Root(k, "rect"), value, why)) {
      ObjectError(o.id, why);
      ok = false;
      continue;
    }
    fields.emplace_back(std::string(k), std::move(value));
  }
  // All or nothing: one bad key leaves o.rect unset, while the loop above still reports the
  // remaining keys.
  if (ok) o.rect = Value::MakeRecord(std::move(fields));
}

// Fills the component list of plan_.objects[index]. An entry without a usable type is reported and
// skipped; one with a usable type is kept even when its other keys are wrong.
void FileChecker::Components(const JsonValue& list, std::size_t index) {
  // This reference stays good because no object is added to the plan until this method has
  // returned.
  const std::string& id = plan_.objects[index].id;
  if (!list.IsArray()) {
    ObjectError(id, fmt::format("field components: {}", Expected("a list", list)));
    return;
  }
  std::vector<ComponentPlan> components;
  components.reserve(list.Size());
  std::size_t i = 0;
  for (const JsonValue c : list.ArrayElements()) {
    // Taken before any `continue`, so skipped entries still count: if entry 0 is bad, the next one
    // is reported as component 1, its place in the file.
    const std::size_t position = i++;
    if (!c.IsObject()) {
      ObjectError(id, fmt::format("component {}: {}", position, Expected("an object", c)));
      continue;
    }
    std::optional<JsonValue> typeValue;
    std::optional<JsonValue> enabled;
    std::optional<JsonValue> fields;
    // The keys are collected first because the fields can be checked only once the type is known,
    // and "fields" may be written before "type".
    for (const auto& [k, v] : c.ObjectMembers()) {
      if (k == "type") {
        typeValue = v;
      } else if (k == "enabled") {
        enabled = v;
      } else if (k == "fields") {
        fields = v;
      } else {
        ObjectError(id, fmt::format("component {}: unknown key \"{}\"", position, k));
      }
    }
    if (!typeValue || !typeValue->IsText()) {
      ObjectError(id, fmt::format("component {}: \"type\" must name a component type", position));
      continue;
    }
    const std::string_view typeName = typeValue->Text();
    const TypeInfo* type = types_.Find(typeName);
    if (!type || !type->IsComponent()) {
      ObjectError(id,
                  fmt::format("component {}: unknown component type \"{}\"", position, typeName));
      continue;
    }
    // A registered component type may still be one that data cannot create, so finding it by name
    // is not enough.
    if (!type->CanCreate()) {
      ObjectError(
          id, fmt::format("component {}: a {} cannot be created from data", position, typeName));
      continue;
    }
    ComponentPlan plan;
    plan.type = type;
    if (enabled) {
      if (!enabled->IsBool()) {
        ObjectError(id, fmt::format("component {}: field enabled: {}", typeName,
                                    Expected("true or false", *enabled)));
      } else {
        plan.enabled = enabled->Bool();
      }
    }
    if (fields) {
      if (!fields->IsObject()) {
        ObjectError(id, fmt::format("component {}: field fields: {}", typeName,
                                    Expected("an object", *fields)));
      } else {
        plan.fields.reserve(fields->Size());
        MemberNames& members = MembersOf(*type);
        for (const auto& [name, value] : fields->ObjectMembers()) {
          // The result can be ignored: a failed field has already added its error line and is
          // simply absent from plan.fields.
          Field(*type, members, typeName, name, value, index, plan);
        }
      }
    }
    // Kept even when a field failed: the file is refused anyway, and references to this
    // component must not be reported as missing on top of the real problem.
    components.push_back(std::move(plan));
  }
  // Stored in one move at the end, so entries that were skipped leave no gaps in the list.
  plan_.objects[index].components = std::move(components);
}

// The MemberNames for a type is built on first use and shared by later components of that type in
// this file.
MemberNames& FileChecker::MembersOf(const TypeInfo& type) {
  return members_.try_emplace(&type, type).first->second;
}

// Checks one entry of "fields" in order: the member exists, is a field or property, can be
// written, the value converts, and the result passes the physical limits. The first failure adds
// one line and returns false; only a value that passes everything joins plan.fields.
bool FileChecker::Field(const TypeInfo& type, MemberNames& members, std::string_view typeName,
                        std::string_view name, const JsonValue& value, std::size_t index,
                        ComponentPlan& plan) {
  const std::string& id = plan_.objects[index].id;
  const Path path = Path::Root(name, typeName);
  const MemberInfo* m = members.Find(name);
  // Asked before the general check so that a static member gets its own message and not "has no
  // field".
  if (!m && type.FindStaticMember(name)) {
    ObjectError(id, fmt::format("field {}: is static, not set by scene data", path.Text()));
    return false;
  }
  if (!m || !(m->IsField() || m->IsProperty())) {
    ObjectError(id,
                fmt::format("field {}: {} has no field \"{}\"", path.Text(), type.Name(), name));
    return false;
  }
  if (!m->CanWrite()) {
    ObjectError(id, fmt::format("field {}: cannot be written", path.Text()));
    return false;
  }
  // Says where the value sits. A reference found inside it keeps this site, from which CheckRefs
  // later takes the owning object's id and the path for its error line.
  const FieldSite site{index, typeName, name, value};
  Converter c(types_, site, plan_.refs, pending_);
  FieldPlan f;
  f.member = m;
  // Together with refCount this marks the field's slice of plan_.refs. If 4 references exist
  // before the conversion and it adds 2, firstRef is 4 and refCount is 2, covering slots 4 and 5.
  f.firstRef = plan_.refs.size();
  std::string why;
  if (!c.Convert(value, *m->ValueType(), path, f.value, why)) {
    ObjectError(id, why);
    return false;
  }
  // Runs on the converted value, since a number can have the right type and still lie outside what
  // the member allows.
  if (auto problem = PhysicalValueProblem(*m, f.value)) {
    ObjectError(id, fmt::format("field {}: {}", path.Text(), *problem));
    return false;
  }
  f.refCount = plan_.refs.size() - f.firstRef;
  plan.fields.push_back(std::move(f));
  return true;
}

// Checks one object and then its children, recursively. The object enters the plan before its
// children do, so a parent's index is always lower than theirs, and where() can read the parent's
// id from the plan.
void FileChecker::Node(const JsonValue& node, std::ptrdiff_t parent, std::size_t position,
                       int depth) {
  // How error lines name an object without a usable id: "#2", "parent/#0".
  auto where = [&] {
    return parent < 0 ? fmt::format("#{}", position)
                      : fmt::format("{}/#{}", plan_.objects[static_cast<std::size_t>(parent)].id,
                                    position);
  };
  if (!node.IsObject()) {
    Error(fmt::format("object {}: {}", where(), Expected("an object", node)));
    return;
  }
  std::string id;
  bool named = false;  // by an id of its own (not a duplicate)
  const auto idValue = node.Find("id");
  if (!idValue || !idValue->IsText() || idValue->Text().empty()) {
    id = where();
    Error(fmt::format("object {}: \"id\" must be non-empty text", id));
  } else {
    id = idValue->Text();
    // The first object with an id keeps it. A second "door" at root position 3 is reported, then
    // checked further as "#3".
    if (plan_.ids.contains(id)) {
      ObjectError(id, "duplicate object id");
      id = where();  // keep checking its content, under a name that is not a duplicate
    } else {
      named = true;
    }
  }
  // Stops the recursion before the object joins the plan. Roots have depth 0, so an object at
  // depth kMaxDepth is still accepted. Neither this object nor anything below it can be found by
  // references.
  if (depth > kMaxDepth) {
    ObjectError(id, fmt::format("objects are nested more than {} deep", kMaxDepth));
    return;
  }
  // From here on the object is addressed by index: adding children may reallocate plan_.objects
  // and leave a held reference dangling.
  const std::size_t index = plan_.objects.size();
  plan_.objects.emplace_back();
  {
    ObjectPlan& o = plan_.objects.back();
    o.id = id;
    o.parent = parent;
  }
  // Names made by where() are not entered, so a reference can reach only an object through an id
  // written in the file.
  if (named) plan_.ids.emplace(id, index);
  // Must stay in step with plan_.objects: RepeatedKeys binary-searches this list and uses the
  // position it finds as the index of the object in the plan.
  objectValues_.push_back(node);  // in plan order, which is text order

  const auto templateValue = node.Find("template");
  const bool isInstance = templateValue.has_value();
  // Values are gathered before use, so the order of keys in the file does not matter to the checks
  // below.
  std::optional<JsonValue> name, tag, active, layer, transform, rect, components, children;
  for (const auto& [k, v] : node.ObjectMembers()) {
    if (k == "id" || k == "template") continue;
    if (k == "name") {
      name = v;
    } else if (k == "tag") {
      tag = v;
    } else if (k == "active") {
      active = v;
    } else if (k == "layer") {
      layer = v;
    } else if (k == "transform") {
      transform = v;
    } else if (k == "rect") {
      rect = v;
    } else if (k == "components") {
      components = v;
    } else if (k == "children") {
      children = v;
    } else {
      ObjectError(id, fmt::format("unknown key \"{}\"", k));
      continue;
    }
    // Reported only; the value is still stored. For an instance, "components" and "children" are
    // then never read, because the instance branch returns first.
    if (isInstance && (k == "components" || k == "children" || k == "rect")) {
      ObjectError(id, fmt::format("a template instance cannot have \"{}\"", k));
    }
  }
  // Looks the object up again at each use, so no reference is kept across the recursion into
  // children.
  auto o = [&]() -> ObjectPlan& { return plan_.objects[index]; };
  if (name) {
    if (name->IsText()) {
      o().name = name->Text();
    } else {
      ObjectError(id, fmt::format("field name: {}", Expected("text", *name)));
    }
  } else if (!isInstance) {
    // An instance gets no name here, since its default comes from the template, which is not
    // loaded yet.
    o().name = id;
  }
  if (tag) {
    if (tag->IsText()) {
      o().tag = std::string(tag->Text());
    } else {
      ObjectError(id, fmt::format("field tag: {}", Expected("text", *tag)));
    }
  }
  if (active) {
    if (active->IsBool()) {
      o().active = active->Bool();
    } else {
      ObjectError(id, fmt::format("field active: {}", Expected("true or false", *active)));
    }
  }
  if (layer) Layer(*layer, o());
  // With both given, neither is read, so their contents add no further error lines.
  if (transform && rect) {
    ObjectError(id, "an object has either \"transform\" or \"rect\", not both");
  } else if (transform) {
    Transform(*transform, o());
  } else if (rect) {
    RectField(*rect, o());
  }

  if (isInstance) {
    if (!templateValue->IsText()) {
      ObjectError(id,
                  fmt::format("field template: {}", Expected("a template name", *templateValue)));
      return;
    }
    const std::string templateName(templateValue->Text());
    const auto tooDeep = [&] {
      ObjectError(id, fmt::format("field template: template \"{}\" would nest templates more "
                                  "than {} deep",
                                  templateName, kMaxDepth));
    };
    // Refused before the template is read: checking it would recurse once more.
    if (templates_.Level() + 1 > kMaxDepth) {
      tooDeep();
      return;
    }
    std::vector<std::string> nested;
    // On failure `nested` holds the template's own error lines. They are passed on below the line
    // that names the instance, so the cause appears next to the place that uses it.
    auto instance = templates_.Template(templateName, nested);
    if (!instance) {
      ObjectError(id, fmt::format("field template: template \"{}\" cannot be used", templateName));
      for (auto& line : nested)
        errors_.push_back(std::move(line));
      return;
    }
    // A template checked and kept earlier carries its own levels.
    if (instance->nesting + 1 > kMaxDepth) {
      tooDeep();
      return;
    }
    // The deepest instance decides: templates with nesting 0 and 2 in one file give this file
    // nesting 3.
    plan_.nesting = std::max(plan_.nesting, instance->nesting + 1);
    o().instance = std::move(instance);
    // A "name" key settles the matter even when its text is empty; only an object without the key
    // takes the name of the template's first object.
    if (!o().name.empty() || name) return;
    o().name = o().instance->objects.empty() ? id : o().instance->objects.front().name;
    return;
  }
  if (components) Components(*components, index);
  if (children) {
    if (!children->IsArray()) {
      ObjectError(id, fmt::format("field children: {}", Expected("a list", *children)));
      return;
    }
    std::size_t i = 0;
    // Children come last because this call can reallocate the plan's objects. Positions restart at
    // 0 under each parent, which gives names like "parent/#0".
    for (const JsonValue child : children->ArrayElements())
      Node(child, static_cast<std::ptrdiff_t>(index), i++, depth + 1);
  }
}

// Takes a number from 0 to 31 or an exact, case-sensitive name: "UI" gives 5, while "ui" is
// reported as unknown. On an error o.layer keeps its earlier value.
void FileChecker::Layer(const JsonValue& l, ObjectPlan& o) {
  if (l.IsInteger()) {
    const auto v = l.Int();
    if (v < 0 || v > 31) {
      ObjectError(o.id, fmt::format("field layer: {} is not a layer (0 to 31)", v));
      return;
    }
    o.layer = static_cast<int>(v);
    return;
  }
  if (l.IsText()) {
    for (const auto& named : kLayers) {
      if (named.name == l.Text()) {
        o.layer = named.layer;
        return;
      }
    }
    ObjectError(o.id, fmt::format("field layer: unknown layer \"{}\"", l.Text()));
    return;
  }
  ObjectError(o.id, fmt::format("field layer: {}", Expected("a layer number or name", l)));
}

// Parses, checks and returns the plan, or null if this call added any error line. A caller thus
// gets either a complete plan or an explanation in `errors`.
std::shared_ptr<const FilePlan> CheckFile(std::string name, std::string file, std::string_view text,
                                          bool isTemplate, TemplateProvider& templates,
                                          std::vector<std::string>& errors) {
  auto plan = std::make_shared<FilePlan>();
  plan->name = std::move(name);
  plan->file = std::move(file);
  plan->isTemplate = isTemplate;
  JsonTree tree;
  std::string why;
  if (!tree.Parse(text, why)) {
    errors.push_back(fmt::format("{}: not valid JSON: {}", plan->file, why));
    return nullptr;
  }
  // `errors` may already hold lines from other files, so success is judged by whether the count
  // has grown, not by whether the list is empty.
  const std::size_t before = errors.size();
  FileChecker(*plan, templates, errors).Run(tree);
  // Only on an otherwise sound file: a field that failed to convert is not in the plan.
  if (errors.size() == before) CheckNotEmptyFields(*plan, errors);
  if (errors.size() != before) return nullptr;
  return plan;
}

}  // namespace platform::scene_detail
