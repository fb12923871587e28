/*
 * Turns control readings into action phases and callbacks. Resolve matches each binding to the
 * controls of the system's devices, Hook registers the action as a monitor on them, and Evaluate
 * picks the strongest reading and moves the phase, notifying the handlers on the way. A changed
 * binding override goes through Rebind, which disables, resolves and enables again. Maps and
 * assets own the layers below them and pass calls down in storage order. Evaluate indexes
 * resolved_ by binding, so Resolve must have run since the bindings last changed in number.
 */
#include "platform/input/actions.h"

#include "platform/input/action_internals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/input/composites.h"
#include "platform/input/input_system.h"

namespace platform {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// Accepts the text only when all of it is one finite number: "1.5x" fails because strtof stops at
// the x, and "inf" fails the finite test. On failure `out` is left untouched.
bool ParseNumber(std::string_view text, float& out) {
  // The copy supplies the terminating null that strtof needs and a string_view does not promise.
  const std::string s(Trim(text));
  if (s.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseBool(std::string_view text, bool& out) {
  const std::string_view s = Trim(text);
  if (s == "true") {
    out = true;
    return true;
  }
  if (s == "false") {
    out = false;
    return true;
  }
  return false;
}

}  // namespace

// Reads a list such as "invert;scale(factor=2)" into processors in the order they will be applied.
// The result is built in a local list and handed over only at the end, so a failure leaves `out`
// as it was. With a null `out` the text is only checked.
bool InputAction::ParseProcessors(std::string_view text, std::vector<Processor>* out,
                                  std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  std::vector<Processor> list;
  while (!Trim(text).empty()) {
    const auto semi = text.find(';');
    std::string_view item = Trim(text.substr(0, semi));
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    // Empty items are skipped, so a trailing or doubled semicolon is accepted.
    if (item.empty()) continue;
    std::string_view name = item;
    std::string_view args;
    if (const auto open = item.find('('); open != std::string_view::npos) {
      if (item.back() != ')') return fail("malformed processor \"" + std::string(item) + "\"");
      name = Trim(item.substr(0, open));
      // Drops both parentheses: "scale(factor=2)" has 15 characters with the opening one at 5, so
      // 15 - 5 - 2 = 8 characters remain, "factor=2".
      args = item.substr(open + 1, item.size() - open - 2);
    }
    Processor p;
    if (name == "invert") {
      p.kind = Processor::Kind::Invert;
    } else if (name == "invertVector2") {
      p.kind = Processor::Kind::InvertVector2;
    } else if (name == "scale") {
      p.kind = Processor::Kind::Scale;
    } else if (name == "scaleVector2") {
      p.kind = Processor::Kind::ScaleVector2;
    } else if (name == "normalizeVector2") {
      p.kind = Processor::Kind::NormalizeVector2;
    } else {
      return fail("unknown processor \"" + std::string(name) + "\"");
    }
    while (!Trim(args).empty()) {
      const auto comma = args.find(',');
      std::string_view arg = Trim(args.substr(0, comma));
      args = comma == std::string_view::npos ? std::string_view() : args.substr(comma + 1);
      const auto eq = arg.find('=');
      const std::string_view key = Trim(arg.substr(0, eq));
      // A parameter without "=" gets an empty value, which both parsers reject.
      const std::string_view value = eq == std::string_view::npos ? "" : arg.substr(eq + 1);
      // Stays false when the key does not belong to this kind of processor, so invert and
      // normalizeVector2 refuse every parameter.
      bool ok = false;
      if (p.kind == Processor::Kind::Scale && key == "factor") {
        ok = ParseNumber(value, p.x);
      } else if (p.kind == Processor::Kind::ScaleVector2 && key == "x") {
        ok = ParseNumber(value, p.x);
      } else if (p.kind == Processor::Kind::ScaleVector2 && key == "y") {
        ok = ParseNumber(value, p.y);
      } else if (p.kind == Processor::Kind::InvertVector2 && key == "invertX") {
        ok = ParseBool(value, p.invertX);
      } else if (p.kind == Processor::Kind::InvertVector2 && key == "invertY") {
        ok = ParseBool(value, p.invertY);
      }
      if (!ok) {
        return fail("bad parameter \"" + std::string(arg) + "\" of processor \"" +
                    std::string(name) + "\"");
      }
    }
    list.push_back(p);
  }
  if (out) *out = std::move(list);
  return true;
}

float CallbackContext::ReadFloat() const {
  if (action && !action->IsScalar()) return glm::length(value);
  return value.x;
}

// A scalar counts by its absolute value, so an axis pushed fully negative reads as pressed too.
// Without an action the value is treated as a scalar.
bool CallbackContext::ReadValueAsButton() const {
  const float m = action && !action->IsScalar() ? glm::length(value) : std::fabs(value.x);
  return m >= kPressPoint;
}

InputAction::InputAction() = default;

InputAction::~InputAction() {
  // Going away is not a cancel: handlers may belong to objects already destroyed.
  started.Clear();
  performed.Clear();
  canceled.Clear();
  // Still needed with the handlers gone, because it takes this action's monitors off the controls.
  Disable();
  MarkDestroyed();
}

std::string InputAction::FullName() const {
  return map_->Name() + "/" + name_;
}

float InputAction::ReadFloat() const {
  return scalar_ ? value_.x : glm::length(value_);
}

bool InputAction::IsPressed() const {
  return (scalar_ ? std::fabs(value_.x) : glm::length(value_)) >= kPressPoint;
}

int InputAction::BindingIndex(std::string_view id) const {
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    if (bindings_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// Without a system the action only becomes enabled and waits; there is nothing to hook or read.
void InputAction::Enable() {
  if (enabled_) return;
  enabled_ = true;
  phase_ = InputActionPhase::Waiting;
  value_ = Vec2(0);
  activeControl_ = nullptr;
  if (!system_) return;
  Hook();
  // Lets a control that is already held start the action now instead of at its next change.
  if (initialStateCheck_) Evaluate(nullptr);
}

void InputAction::Disable() {
  if (!enabled_) return;
  if (phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) {
    // Set before notifying, so a handler that calls Disable again does not send a second cancel.
    phase_ = InputActionPhase::Canceled;
    Notify(canceled, InputActionPhase::Canceled, activeControl_, Vec2(0));
  }
  enabled_ = false;
  Unhook();
  phase_ = InputActionPhase::Disabled;
  value_ = Vec2(0);
  activeControl_ = nullptr;
}

// Rebuilds the controls and processors of each binding. The action must not be hooked at this
// point, because Unhook finds its monitors through the control lists that are replaced here.
void InputAction::Resolve() {
  resolved_.resize(bindings_.size());
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    const InputBinding& b = bindings_[i];
    Resolved& r = resolved_[i];
    r.controls.clear();
    // A failed parse leaves the previous list in place, so it is cleared and the binding runs
    // without processors.
    if (!ParseProcessors(b.EffectiveProcessors(), &r.processors, nullptr)) r.processors.clear();
    // A composite head reads no control itself; its parts, which follow it in bindings_, do.
    if (b.isComposite || !system_) continue;
    ControlPath path;
    if (!ParseControlPath(b.EffectivePath(), path)) continue;
    // Every device of the matching kind contributes, so with two of them either one can drive the
    // action.
    for (Device* device : system_->Devices()) {
      if (device->Kind() != path.layout) continue;
      if (Control* c = device->FindControl(path.control)) r.controls.push_back(c);
    }
  }
}

void InputAction::Hook() {
  if (hooked_ || !system_) return;
  hooked_ = true;
  for (const Resolved& r : resolved_) {
    for (Control* c : r.controls) {
      // Two bindings may resolve to the same control, which must still hold only one monitor for
      // this action.
      const bool present =
          std::any_of(c->monitors_.begin(), c->monitors_.end(),
                      [&](const Control::Monitor& m) { return m.action.Raw() == this; });
      if (!present) c->monitors_.push_back(Control::Monitor{Ref<InputAction>(this)});
    }
  }
}

void InputAction::Unhook() {
  if (!hooked_) return;
  hooked_ = false;
  if (!system_) return;
  for (const Resolved& r : resolved_) {
    for (Control* c : r.controls) {
      // Compares the recorded pointer, so the match does not depend on the handle's presence test.
      std::erase_if(c->monitors_,
                    [&](const Control::Monitor& m) { return m.action.Raw() == this; });
    }
  }
}

void InputAction::Rebind() {
  const bool wasEnabled = enabled_;
  // Disabling first unhooks the old controls while their list still exists; it also cancels an
  // action in progress.
  if (wasEnabled) Disable();
  Resolve();
  if (wasEnabled) Enable();
}

void InputAction::DetachSystem() {
  system_ = nullptr;
  // Cleared without visiting the monitors, since the controls that held them are gone; a later
  // Unhook then does nothing.
  hooked_ = false;
  // The controls went with the system: a cancel still to come (on Disable) names none.
  activeControl_ = nullptr;
  for (Resolved& r : resolved_)
    r.controls.clear();
}

void InputAction::Notify(Multicast<const CallbackContext&>& handlers, InputActionPhase phase,
                         Control* control, Vec2 value) {
  if (handlers.Empty()) return;
  // Lives only for the duration of the call, so a handler that wants it later must copy it.
  CallbackContext context;
  context.action = this;
  context.control = control;
  context.phase = phase;
  context.value = value;
  handlers.Invoke(context);
}

// Works in two steps: it first finds the strongest value over all bindings, then moves the phase
// according to the action's type. `trigger` is the control to credit with the change, or null when
// the state is only being checked. The resulting value is fixed before any handler is called.
void InputAction::Evaluate(Control* trigger) {
  // Starts below zero so that even a control at rest is recorded. The comparison is strict, so on
  // a tie the earlier binding wins.
  float bestMagnitude = -1;
  Vec2 bestValue(0);
  Control* bestControl = nullptr;
  auto consider = [&](Vec2 value, float magnitude, Control* control) {
    if (magnitude > bestMagnitude) {
      bestMagnitude = magnitude;
      bestValue = value;
      bestControl = control;
    }
  };
  auto process = [](const Resolved& r, Vec2 v) {
    for (const Processor& p : r.processors)
      v = p.Apply(v);
    return v;
  };

  // Filled and read before any handler runs, so nested evaluations cannot disturb it.
  static std::vector<CompositeContext::Part> parts;
  // There is no step in the loop header because a composite consumes its parts as well: a head at
  // 0 with parts at 1 to 4 continues at 5.
  for (std::size_t i = 0; i < bindings_.size();) {
    const InputBinding& b = bindings_[i];
    const Resolved& r = resolved_[i];
    if (b.isComposite) {
      parts.clear();
      Control* strongest = nullptr;
      float strongestMagnitude = 0;
      bool triggerInside = false;
      std::size_t j = i + 1;
      for (; j < bindings_.size() && bindings_[j].isPartOfComposite; ++j) {
        for (Control* c : resolved_[j].controls) {
          if (!c->GetDevice().Connected()) continue;
          const Vec2 v = process(resolved_[j], c->ReadVector2());
          // Measured after the part's processors: a reading of 1 scaled by -0.5 counts as 0.5.
          const float m = c->Type() == ControlType::Vector2 ? glm::length(v) : std::fabs(v.x);
          parts.push_back({bindings_[j].name, v, m});
          if (c == trigger) triggerInside = true;
          if (m > strongestMagnitude) {
            strongestMagnitude = m;
            strongest = c;
          }
        }
      }
      if (r.composite) {
        const CompositeContext context(parts);
        // The parts have already been through their own processors; those of the head now apply to
        // the combined value.
        Vec2 value = process(r, r.composite->ReadValue(context));
        if (scalar_) value.y = 0;
        // Taken from the parts alone, so a scale on the head changes the value but not how this
        // binding ranks against others.
        const float magnitude = r.composite->EvaluateMagnitude(context);
        // The triggering part is named even when another part is stronger; otherwise the strongest
        // one is, or none when all are at rest.
        consider(value, magnitude, triggerInside ? trigger : strongest);
      }
      i = j;
      continue;
    }
    for (Control* c : r.controls) {
      if (!c->GetDevice().Connected()) continue;
      Vec2 v = process(r, c->ReadVector2());
      // Done before measuring, so a stick at (0.6, 0.8) gives a scalar action a magnitude of 0.6,
      // not 1.
      if (scalar_) v.y = 0;
      const float m = c->Type() == ControlType::Vector2 ? glm::length(v) : std::fabs(v.x);
      consider(v, m, c);
    }
    ++i;
  }
  // Still negative when no connected control was read; that counts as rest and lets a running
  // action cancel.
  if (bestMagnitude < 0) bestMagnitude = 0;
  const Vec2 value = bestValue;
  const float magnitude = bestMagnitude;
  // At rest no control stands out, so the one that caused the evaluation is reported, or else the
  // last active one.
  Control* control = magnitude > 0 ? bestControl : (trigger ? trigger : activeControl_);

  // A button starts at kPressPoint and ends only below kReleasePoint. Changes of value in between
  // update value_ but send no callback.
  if (type_ == InputActionType::Button) {
    if (phase_ == InputActionPhase::Waiting) {
      value_ = value;
      if (magnitude >= kPressPoint) {
        activeControl_ = control;
        phase_ = InputActionPhase::Started;
        Notify(started, InputActionPhase::Started, control, value);
        // A started handler may have disabled the action or caused another evaluation; performed
        // is then no longer due.
        if (phase_ != InputActionPhase::Started) return;
        phase_ = InputActionPhase::Performed;
        Notify(performed, InputActionPhase::Performed, control, value);
      }
    } else if (phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) {
      value_ = value;
      if (magnitude < kReleasePoint) {
        phase_ = InputActionPhase::Canceled;
        activeControl_ = nullptr;
        Notify(canceled, InputActionPhase::Canceled, control, value);
        // Only when the handler left the phase alone: one that disabled the action must not find
        // it waiting again.
        if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
      } else {
        activeControl_ = control;
      }
    }
    return;
  }

  // Value actions.
  if (magnitude > 0) {
    // Unlike a button, a value action starts at the smallest non-zero magnitude, with no press
    // point.
    if (phase_ == InputActionPhase::Waiting) {
      value_ = value;
      activeControl_ = control;
      phase_ = InputActionPhase::Started;
      Notify(started, InputActionPhase::Started, control, value);
      if (phase_ != InputActionPhase::Started) return;
      phase_ = InputActionPhase::Performed;
      Notify(performed, InputActionPhase::Performed, control, value);
    } else if ((phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) &&
               value != value_) {
      // Reached only when the value differs from the last one, so a repeated equal reading stays
      // silent.
      value_ = value;
      activeControl_ = control;
      phase_ = InputActionPhase::Performed;
      Notify(performed, InputActionPhase::Performed, control, value);
    }
  } else if (phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) {
    value_ = Vec2(0);
    // Cleared before the callback, which still receives the control through the local variable.
    activeControl_ = nullptr;
    phase_ = InputActionPhase::Canceled;
    Notify(canceled, InputActionPhase::Canceled, control, Vec2(0));
    if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
  }
}

namespace {

// An empty expectation accepts any control. Every expected name other than "Vector2" means a
// scalar, so "Button" also accepts an axis.
bool Fits(ControlType actual, std::string_view expected) {
  if (expected.empty()) return true;
  if (expected == "Vector2") return actual == ControlType::Vector2;
  return actual == ControlType::Button || actual == ControlType::Axis;
}

}  // namespace

// Makes all its checks before it writes anything, so a refused override leaves the binding and the
// enabled state unchanged. An accepted one replaces the previous override as a whole: giving only
// processors also drops an earlier path override.
bool InputAction::ApplyBindingOverride(int index, const BindingOverride& override,
                                       std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (index < 0 || index >= static_cast<int>(bindings_.size())) return fail("no such binding");
  InputBinding& b = bindings_[static_cast<std::size_t>(index)];
  if (b.isComposite) return fail("a composite binding takes overrides on its parts only");
  if (!override.path.empty()) {
    ControlType type{};
    if (!ControlTypeOfPath(override.path, type)) {
      return fail("unknown control path \"" + override.path + "\"");
    }
    // A part is exempt from the action's type, because the composite, not the part, produces the
    // action's value.
    if (!b.isPartOfComposite && !Fits(type, expectedControlType_)) {
      return fail("control \"" + override.path + "\" is a " + std::string(ControlTypeName(type)) +
                  ", the action expects " + expectedControlType_);
    }
    if (b.isPartOfComposite) {
      // The part must still fit what its composite reads from it.
      int head = index;
      // Parts follow their head directly, so walking back finds it: from a part at 3 past 2 and 1
      // to a head at 0.
      while (head > 0 && !bindings_[static_cast<std::size_t>(head)].isComposite)
        --head;
      const CompositeInfo* info =
          InputComposites::Find(bindings_[static_cast<std::size_t>(head)].path);
      // An unknown composite yields an empty list, and the part's type is then not checked.
      for (const CompositePartInfo& part : info ? info->parts : std::vector<CompositePartInfo>{}) {
        if (part.name == b.name &&
            !Fits(type, part.layout == ControlType::Vector2 ? "Vector2" : "Axis")) {
          return fail("control \"" + override.path + "\" does not fit part \"" + b.name + "\"");
        }
      }
    }
  }
  // A null `out` checks the text without keeping the result; ParseProcessors fills in the error
  // itself.
  if (!override.processors.empty() && !ParseProcessors(override.processors, nullptr, error)) {
    return false;
  }
  if (!override.interactions.empty()) {
    return fail("unsupported interactions \"" + override.interactions + "\"");
  }
  b.overridePath = override.path.empty() ? std::nullopt : std::optional(override.path);
  b.overrideProcessors =
      override.processors.empty() ? std::nullopt : std::optional(override.processors);
  b.overrideInteractions.reset();
  Rebind();
  return true;
}

void InputAction::RemoveBindingOverride(int index) {
  if (index < 0 || index >= static_cast<int>(bindings_.size())) return;
  InputBinding& b = bindings_[static_cast<std::size_t>(index)];
  // Returning early spares an action in progress the cancel that Rebind would cause.
  if (!b.HasOverride()) return;
  b.overridePath.reset();
  b.overrideProcessors.reset();
  b.overrideInteractions.reset();
  Rebind();
}

void InputAction::RemoveAllBindingOverrides() {
  bool any = false;
  for (InputBinding& b : bindings_) {
    any = any || b.HasOverride();
    b.overridePath.reset();
    b.overrideProcessors.reset();
    b.overrideInteractions.reset();
  }
  // One Rebind after the loop covers all bindings, and none happens when nothing was overridden.
  if (any) Rebind();
}

InputActionMap::~InputActionMap() {
  // The actions are destroyed first, while handles to the map are still current.
  actions_.clear();
  MarkDestroyed();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
  for (const auto& a : actions_) {
    if (a->Name() == name) return a.get();
  }
  return nullptr;
}

void InputActionMap::Enable() {
  for (const auto& a : actions_)
    a->Enable();
}

void InputActionMap::Disable() {
  for (const auto& a : actions_)
    a->Disable();
}

bool InputActionMap::Enabled() const {
  // all_of is true for an empty range, but a map without actions must not count as enabled.
  if (actions_.empty()) return false;
  return std::all_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->Enabled(); });
}

void InputActionMap::RemoveAllBindingOverrides() {
  for (const auto& a : actions_)
    a->RemoveAllBindingOverrides();
}

InputActionAsset::~InputActionAsset() {
  maps_.clear();
  MarkDestroyed();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
  for (const auto& m : maps_) {
    if (m->Name() == name) return m.get();
  }
  return nullptr;
}

// "Player/Jump" looks for "Jump" only in the map "Player" and gives null when either is missing. A
// name without a slash returns the first match in map order, so equal names in later maps need the
// long form.
InputAction* InputActionAsset::FindAction(std::string_view name) const {
  if (const auto slash = name.find('/'); slash != std::string_view::npos) {
    const InputActionMap* map = FindActionMap(name.substr(0, slash));
    return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
  }
  for (const auto& m : maps_) {
    if (InputAction* a = m->FindAction(name)) return a;
  }
  return nullptr;
}

void InputActionAsset::Enable() {
  for (const auto& m : maps_)
    m->Enable();
}

void InputActionAsset::Disable() {
  for (const auto& m : maps_)
    m->Disable();
}

void InputActionAsset::RemoveAllBindingOverrides() {
  for (const auto& m : maps_)
    m->RemoveAllBindingOverrides();
}

// Searches all maps for the binding id and returns its action, with the binding's position in
// `index`; on a miss these are null and -1.
InputAction* InputActionAsset::FindBinding(std::string_view id, int& index) const {
  for (const auto& m : maps_) {
    for (const auto& a : m->Actions()) {
      const int i = a->BindingIndex(id);
      if (i >= 0) {
        index = i;
        return a.get();
      }
    }
  }
  index = -1;
  return nullptr;
}

}  // namespace platform
