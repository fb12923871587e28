// Reading action assets from JSON, and binding overrides to and from JSON.
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/log.h"
#include "platform/input/action_internals.h"
#include "platform/input/actions.h"
#include "platform/input/composites.h"
#include "platform/input/input_system.h"

namespace platform {

using nlohmann::json;

// Builds assets; friend of the action classes.
class AssetReader {
 public:
  // Builds the whole tree in a local owner, so a Failure thrown at any depth destroys the
  // half-built asset and leaves only the message in the result. A result therefore holds either an
  // asset or an error.
  static AssetLoadResult Read(std::string_view text, InputSystem* system);
  static std::unique_ptr<InputActionAsset> Copy(const InputActionAsset& asset, InputSystem* system);

 private:
  // Thrown by the checks below and caught in Read. It does not derive from std::exception, so a
  // helper that can call Fail must run under Read's try block.
  struct Failure {
    std::string message;
  };
  [[noreturn]] static void Fail(std::string message) { throw Failure{std::move(message)}; }

  // Rejects members that are not listed, so a misspelt optional one such as "processor" is an
  // error instead of quietly leaving the default. A member added to the format must also be added
  // to the list its caller passes.
  static void CheckMembers(const json& j, std::initializer_list<std::string_view> allowed,
                           const std::string& where) {
    if (!j.is_object()) Fail(where + ": expected an object");
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      for (std::string_view a : allowed)
        known = known || a == key;
      if (!known) Fail(where + ": unknown member \"" + key + "\"");
    }
  }
  // An absent optional member and a present but empty one both give an empty string; callers that
  // need text test for that themselves. A JSON null is not a string and fails even when the member
  // is optional.
  static std::string String(const json& j, const char* key, const std::string& where,
                            bool required) {
    const auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(where + ": missing \"" + key + "\"");
      return {};
    }
    if (!it->is_string()) Fail(where + ": \"" + key + "\" must be a string");
    return it->get<std::string>();
  }
  static bool Bool(const json& j, const char* key, const std::string& where, bool fallback) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_boolean()) Fail(where + ": \"" + key + "\" must be true or false");
    return it->get<bool>();
  }

  static void ReadAction(const json& j, InputActionMap& map, const std::string& where,
                         std::set<std::string>& ids);
  static void ReadBinding(const json& j, InputAction& action, const std::string& where,
                          std::set<std::string>& ids);
  // One set serves maps, actions, bindings and composite parts, so an id used by a map cannot be
  // used again by a binding. The check also records the id, so it must run just once for each.
  static void CheckId(const std::string& id, const std::string& where, std::set<std::string>& ids) {
    if (id.empty()) Fail(where + ": empty id");
    if (!ids.insert(id).second) Fail(where + ": duplicate id \"" + id + "\"");
  }
  // Passing null for the output makes this a check only: the text itself is kept on the binding
  // and nothing parsed survives.
  static void CheckProcessors(const std::string& text, const std::string& where) {
    std::string error;
    if (!InputAction::ParseProcessors(text, nullptr, &error)) Fail(where + ": " + error);
  }
  // The format has the member, but only empty text passes.
  static void CheckInteractions(const std::string& text, const std::string& where) {
    if (!text.empty()) Fail(where + ": unsupported interactions \"" + text + "\"");
  }
  // Button and axis controls are interchangeable: a button control fits an action that expects
  // "Axis", and the reverse. "Vector2" takes nothing but a 2D control, and an empty expectation
  // takes any type.
  static bool Fits(ControlType actual, std::string_view expected) {
    if (expected.empty()) return true;
    if (expected == "Vector2") return actual == ControlType::Vector2;
    return actual == ControlType::Button || actual == ControlType::Axis;
  }
};

AssetLoadResult AssetReader::Read(std::string_view text, InputSystem* system) {
  AssetLoadResult result;
  // The last argument turns parser exceptions off; bad syntax gives a discarded value instead. The
  // handler below catches only Failure, so a parse exception would escape to the caller.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    result.error = "action asset is not valid JSON";
    return result;
  }
  try {
    CheckMembers(root, {"name", "maps"}, "action asset");
    // The constructor is private, so std::make_unique cannot reach it; this class can, as a
    // friend.
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    asset->name_ = String(root, "name", "action asset", false);
    // Must be set before the maps are read: ReadAction copies it from the asset into each action.
    asset->system_ = system;
    const std::string where = asset->name_.empty() ? std::string("action asset")
                                                   : "action asset \"" + asset->name_ + "\"";
    const auto maps = root.find("maps");
    if (maps == root.end() || !maps->is_array()) Fail(where + ": \"maps\" must be a list");
    std::set<std::string> ids;
    for (const json& m : *maps) {
      const std::string mapWhere = where + ": map";
      CheckMembers(m, {"name", "id", "actions"}, mapWhere);
      std::unique_ptr<InputActionMap> map(new InputActionMap());
      map->name_ = String(m, "name", mapWhere, true);
      const std::string named = where + ": map \"" + map->name_ + "\"";
      if (map->name_.empty()) Fail(mapWhere + ": empty name");
      // The new map is not in the list yet, so a hit is an earlier map of the same name. After the
      // push_back below it would find itself.
      if (asset->FindActionMap(map->name_)) {
        Fail(where + ": duplicate action map name \"" + map->name_ + "\"");
      }
      map->id_ = String(m, "id", named, true);
      CheckId(map->id_, named, ids);
      // ReadAction goes through this pointer to find the system, so it is set before the actions
      // are read. It stays valid when the owner is moved into the result, because the asset itself
      // does not move.
      map->asset_ = asset.get();
      const auto actions = m.find("actions");
      if (actions == m.end() || !actions->is_array()) Fail(named + ": \"actions\" must be a list");
      for (const json& a : *actions)
        ReadAction(a, *map, named, ids);
      asset->maps_.push_back(std::move(map));
    }
    // A second pass, run once every map has passed its checks, so the system is not handed actions
    // of an asset that is then rejected by a later map.
    for (const auto& map : asset->maps_) {
      for (const auto& action : map->actions_) {
        action->Resolve();
        if (system) system->Track(*action);
      }
    }
    result.asset = std::move(asset);
  } catch (const Failure& f) {
    result.error = f.message;
  }
  return result;
}

// Fills a local action and adds it to the map as the last step. The map's name lookup during the
// duplicate check thus sees only the actions read before it.
void AssetReader::ReadAction(const json& j, InputActionMap& map, const std::string& where,
                             std::set<std::string>& ids) {
  CheckMembers(j, {"name", "id", "type", "expectedControlType", "initialStateCheck", "bindings"},
               where + ": action");
  std::unique_ptr<InputAction> action(new InputAction());
  action->name_ = String(j, "name", where + ": action", true);
  if (action->name_.empty()) Fail(where + ": action with an empty name");
  // The slash separates map and action in "Map/Action" lookups. An action called "Move/Fast" could
  // not be told from action "Fast" of map "Move".
  if (action->name_.find('/') != std::string::npos) {
    Fail(where + ": action name \"" + action->name_ + "\" holds '/'");
  }
  const std::string named = where + ", action \"" + action->name_ + "\"";
  if (map.FindAction(action->name_)) {
    Fail(where + ": duplicate action name \"" + action->name_ + "\"");
  }
  action->id_ = String(j, "id", named, true);
  CheckId(action->id_, named, ids);
  const std::string type = String(j, "type", named, true);
  if (type == "Button") {
    action->type_ = InputActionType::Button;
  } else if (type == "Value") {
    action->type_ = InputActionType::Value;
  } else {
    Fail(named + ": unknown action type \"" + type + "\" (Button or Value)");
  }
  action->expectedControlType_ = String(j, "expectedControlType", named, false);
  const std::string& expected = action->expectedControlType_;
  if (!expected.empty() && expected != "Button" && expected != "Axis" && expected != "Vector2") {
    Fail(named + ": unknown expected control type \"" + expected + "\"");
  }
  // An omitted type counts as scalar too; only "Vector2" makes the value 2D.
  action->scalar_ = expected != "Vector2";
  // The default follows the type, so type_ must be set by now: a Value action checks its initial
  // state unless the JSON says false, a Button action only when it says true.
  action->initialStateCheck_ =
      Bool(j, "initialStateCheck", named, action->type_ == InputActionType::Value);
  action->map_ = &map;
  action->system_ = map.asset_->system_;
  if (const auto bindings = j.find("bindings"); bindings != j.end()) {
    if (!bindings->is_array()) Fail(named + ": \"bindings\" must be a list");
    for (const json& b : *bindings)
      ReadBinding(b, *action, named, ids);
  }
  map.actions_.push_back(std::move(action));
}

// Appends to bindings_ and resolved_ in step, since the two are matched by index. A plain binding
// adds one entry to each; a composite adds its head and then its parts, so one with four parts
// adds five.
void AssetReader::ReadBinding(const json& j, InputAction& action, const std::string& where,
                              std::set<std::string>& ids) {
  const std::string bw = where + ", binding";
  // A value that is not an object falls through to the plain case, where CheckMembers reports it.
  if (j.is_object() && j.contains("composite")) {
    CheckMembers(j, {"id", "composite", "parameters", "processors", "interactions", "parts"}, bw);
    InputBinding head;
    head.id = String(j, "id", bw, true);
    const std::string named = where + ", binding \"" + head.id + "\"";
    CheckId(head.id, named, ids);
    head.path = String(j, "composite", named, true);
    head.isComposite = true;
    const CompositeInfo* info = InputComposites::Find(head.path);
    if (!info) Fail(named + ": unknown composite \"" + head.path + "\"");
    // Two levels of type check: here the composite's result against the action, further down each
    // part's control against what that part takes.
    if (!Fits(info->valueType, action.expectedControlType_)) {
      Fail(named + ": composite \"" + head.path + "\" gives a " +
           std::string(ControlTypeName(info->valueType)) + ", the action expects " +
           action.expectedControlType_);
    }
    head.processors = String(j, "processors", named, false);
    CheckProcessors(head.processors, named);
    head.interactions = String(j, "interactions", named, false);
    CheckInteractions(head.interactions, named);
    InputAction::Resolved resolved;
    resolved.composite = info->create();
    // Defaults go in first so that the JSON values below overwrite them; a parameter the JSON
    // leaves out keeps its default.
    for (const CompositeParameterInfo& p : info->parameters) {
      resolved.composite->SetParameter(p.name, p.defaultValue);
    }
    if (const auto params = j.find("parameters"); params != j.end()) {
      if (!params->is_object()) Fail(named + ": \"parameters\" must be an object");
      for (const auto& [key, value] : params->items()) {
        if (!value.is_number()) Fail(named + ": parameter \"" + key + "\" must be a number");
        if (!resolved.composite->SetParameter(key, value.get<float>())) {
          Fail(named + ": composite \"" + head.path + "\" has no parameter \"" + key + "\"");
        }
        // Only parameters written in the JSON are recorded. Copy sets the defaults again and
        // replays this list over them.
        head.parameters.emplace_back(key, value.get<float>());
      }
    }
    // The list must be present but may be empty; a part of the composite that is not listed is no
    // error.
    const auto parts = j.find("parts");
    if (parts == j.end() || !parts->is_array()) Fail(named + ": \"parts\" must be a list");
    // The head goes in before its parts, which is the order the binding list promises. It is moved
    // from here on, so the messages below take the composite's name from `info`.
    action.bindings_.push_back(std::move(head));
    action.resolved_.push_back(std::move(resolved));
    for (const json& p : *parts) {
      CheckMembers(p, {"id", "name", "path", "processors", "interactions"}, named + ", part");
      InputBinding part;
      part.isPartOfComposite = true;
      part.id = String(p, "id", named + ", part", true);
      const std::string pw = named + ", part \"" + part.id + "\"";
      CheckId(part.id, pw, ids);
      part.name = String(p, "name", pw, true);
      const CompositePartInfo* partInfo = nullptr;
      for (const CompositePartInfo& pi : info->parts) {
        if (pi.name == part.name) partInfo = &pi;
      }
      if (!partInfo)
        Fail(pw + ": composite \"" + info->name + "\" has no part \"" + part.name + "\"");
      part.path = String(p, "path", pw, true);
      ControlType type{};
      if (!ControlTypeOfPath(part.path, type))
        Fail(pw + ": unknown control path \"" + part.path + "\"");
      // A part laid out as Vector2 needs a 2D control; any other layout takes a button or an axis.
      if (!Fits(type, partInfo->layout == ControlType::Vector2 ? "Vector2" : "Axis")) {
        Fail(pw + ": control \"" + part.path + "\" does not fit part \"" + part.name + "\"");
      }
      part.processors = String(p, "processors", pw, false);
      CheckProcessors(part.processors, pw);
      part.interactions = String(p, "interactions", pw, false);
      CheckInteractions(part.interactions, pw);
      action.bindings_.push_back(std::move(part));
      // The composite object lives in the head's entry; a part gets an empty one to keep the
      // indexes aligned.
      action.resolved_.emplace_back();
    }
    return;
  }
  CheckMembers(j, {"id", "path", "processors", "interactions"}, bw);
  InputBinding b;
  b.id = String(j, "id", bw, true);
  const std::string named = where + ", binding \"" + b.id + "\"";
  CheckId(b.id, named, ids);
  b.path = String(j, "path", named, true);
  ControlType type{};
  if (!ControlTypeOfPath(b.path, type)) Fail(named + ": unknown control path \"" + b.path + "\"");
  if (!Fits(type, action.expectedControlType_)) {
    Fail(named + ": control \"" + b.path + "\" is a " + std::string(ControlTypeName(type)) +
         ", the action expects " + action.expectedControlType_);
  }
  b.processors = String(j, "processors", named, false);
  CheckProcessors(b.processors, named);
  b.interactions = String(j, "interactions", named, false);
  CheckInteractions(b.interactions, named);
  action.bindings_.push_back(std::move(b));
  action.resolved_.emplace_back();
}

AssetLoadResult InputActionAsset::FromJson(std::string_view json, InputSystem* system) {
  return AssetReader::Read(json, system);
}

std::unique_ptr<InputActionAsset> InputActionAsset::CopyFor(InputSystem* system) const {
  return AssetReader::Copy(*this, system);
}

// The source was built by this class and has passed Read's checks, so nothing is checked again.
// Ids are kept, which lets overrides saved from one copy load into another. Actions are
// constructed afresh, so handlers and enabled state do not carry over.
std::unique_ptr<InputActionAsset> AssetReader::Copy(const InputActionAsset& asset,
                                                    InputSystem* system) {
  std::unique_ptr<InputActionAsset> copy(new InputActionAsset());
  copy->name_ = asset.name_;
  copy->system_ = system;
  for (const auto& map : asset.maps_) {
    std::unique_ptr<InputActionMap> m(new InputActionMap());
    m->name_ = map->name_;
    m->id_ = map->id_;
    m->asset_ = copy.get();
    for (const auto& action : map->actions_) {
      std::unique_ptr<InputAction> a(new InputAction());
      a->name_ = action->name_;
      a->id_ = action->id_;
      a->type_ = action->type_;
      a->expectedControlType_ = action->expectedControlType_;
      a->scalar_ = action->scalar_;
      a->initialStateCheck_ = action->initialStateCheck_;
      a->map_ = m.get();
      a->system_ = system;
      // Copies the override members along with the authored ones.
      a->bindings_ = action->bindings_;
      // Sized before the loop, which indexes it by binding. Entries that are not composite heads
      // stay empty until Resolve.
      a->resolved_.resize(a->bindings_.size());
      for (std::size_t i = 0; i < a->bindings_.size(); ++i) {
        const InputBinding& b = a->bindings_[i];
        if (!b.isComposite) continue;
        // A composite's state is its own: a new one with the parameters the binding holds.
        const CompositeInfo* info = InputComposites::Find(b.path);
        if (!info) continue;
        auto composite = info->create();
        for (const CompositeParameterInfo& p : info->parameters)
          composite->SetParameter(p.name, p.defaultValue);
        for (const auto& [key, value] : b.parameters)
          composite->SetParameter(key, value);
        a->resolved_[i].composite = std::move(composite);
      }
      m->actions_.push_back(std::move(a));
    }
    copy->maps_.push_back(std::move(m));
  }
  // Runs when bindings, overrides and composites are all in place, in the same order as in Read:
  // resolve first, then track.
  for (const auto& map : copy->maps_) {
    for (const auto& action : map->actions_) {
      action->Resolve();
      if (system) system->Track(*action);
    }
  }
  return copy;
}

// Writes an entry only for bindings with an override. A part that is not overridden is written as
// "", which BindingOverride reads back as authored: overriding just the path gives
// "path":"...","interactions":"","processors":"". The ordered type keeps members in the order they
// are set here.
std::string InputActionAsset::SaveBindingOverridesAsJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& map : maps_) {
    for (const auto& action : map->Actions()) {
      for (const InputBinding& b : action->Bindings()) {
        if (!b.HasOverride()) continue;
        nlohmann::ordered_json entry;
        entry["action"] = action->FullName();
        entry["id"] = b.id;
        entry["path"] = b.overridePath.value_or("");
        entry["interactions"] = b.overrideInteractions.value_or("");
        entry["processors"] = b.overrideProcessors.value_or("");
        list.push_back(std::move(entry));
      }
    }
  }
  // The loader does not take this empty text as JSON and would leave current overrides alone; to
  // return to no overrides, call RemoveAllBindingOverrides.
  if (list.empty()) return {};
  nlohmann::ordered_json root;
  root["bindings"] = std::move(list);
  return root.dump();
}

// Works in two phases: all entries are read into a list first, and only then are overrides
// touched. A malformed last entry therefore leaves the current overrides as they were. The result
// is true once the shape is right, even if every entry is then skipped.
bool InputActionAsset::LoadBindingOverridesFromJson(std::string_view text) {
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    Log::Warning("Binding overrides are not valid JSON; none applied.");
    return false;
  }
  struct Entry {
    std::string action;
    std::string id;
    BindingOverride override;
  };
  std::vector<Entry> entries;
  auto shape = [](std::string_view what) {
    Log::Warning("Binding overrides have the wrong shape (" + std::string(what) +
                 "); none applied.");
    return false;
  };
  if (!root.is_object()) return shape("not an object");
  const auto list = root.find("bindings");
  if (list == root.end() || !list->is_array()) return shape("no \"bindings\" list");
  for (const json& e : *list) {
    if (!e.is_object()) return shape("an entry is not an object");
    Entry entry;
    // An absent optional member succeeds and leaves `out` empty, which means "as authored" in the
    // override. Members with other names are ignored here, unlike when an asset is read.
    auto text = [&](const char* key, std::string& out, bool required) {
      const auto it = e.find(key);
      if (it == e.end()) return !required;
      if (!it->is_string()) return false;
      out = it->get<std::string>();
      return true;
    };
    if (!text("id", entry.id, true) || !text("action", entry.action, false) ||
        !text("path", entry.override.path, false) ||
        !text("interactions", entry.override.interactions, false) ||
        !text("processors", entry.override.processors, false)) {
      return shape("an entry lacks a text \"id\" or has a member that is not text");
    }
    entries.push_back(std::move(entry));
  }
  // From here on the old overrides are gone. An empty list clears them all, and a binding whose
  // entry is skipped below ends up as authored, not with its former override.
  RemoveAllBindingOverrides();
  for (const Entry& e : entries) {
    int index = -1;
    // The id alone decides the binding; "action" serves only the log line, so an entry still
    // applies after its action is renamed.
    InputAction* action = FindBinding(e.id, index);
    if (!action) {
      Log::Warning("Binding override for " +
                   (e.action.empty() ? std::string("an action") : e.action) +
                   " skipped: no binding with id \"" + e.id + "\".");
      continue;
    }
    std::string error;
    if (!action->ApplyBindingOverride(index, e.override, &error)) {
      Log::Warning("Binding override for " + action->FullName() + " (binding \"" + e.id +
                   "\") skipped: " + error + ".");
    }
  }
  return true;
}

}  // namespace platform
