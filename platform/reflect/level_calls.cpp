// Level-bound calls: binding the calls a level event holds to their targets, running them
// when the event is raised, and finding the member a call names.

#include <string>

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/reflect/type_info.h"

namespace platform {
namespace reflect_detail {

// A null result is not by itself a failure: a none value gives null with ok true, and a value of
// another kind clears ok and fills error.
Trackable* HandleOf(const Value& value, bool& ok, std::string& error) {
  ok = true;
  if (value.IsNone()) return nullptr;
  if (value.AsHandle()) return value.HandleTarget();
  ok = false;
  error = KindMismatch("handle", value);
  return nullptr;
}

std::string ArgumentCountError(std::size_t expected, std::size_t got) {
  return fmt::format("takes {} argument{}, got {}", expected, expected == 1 ? "" : "s", got);
}

// The index counts from 0 and the message from 1, so index 0 reads as "argument 1".
std::string ArgumentError(std::size_t index, const std::string& why) {
  return fmt::format("argument {}: {}", index + 1, why);
}

// Appends one BoundCall per entry, resolving the member once here so that RunCall does no lookup
// by name. Stops at the first bad entry with false; calls bound before it stay in out. A none
// value is an event without calls and succeeds.
bool BindCalls(const Value& value, std::size_t eventArity, const TypeInfo* eventArgument,
               std::vector<BoundCall>& out, std::string& error) {
  (void)eventArity;
  if (value.IsNone()) return true;
  const Value::List* list = value.AsList();
  if (!list) {
    error = KindMismatch("list of calls", value);
    return false;
  }
  out.reserve(out.size() + list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Value::Record* record = (*list)[i].AsRecord();
    const Value* target = nullptr;
    const Value* method = nullptr;
    const Value* argument = nullptr;
    if (record) {
      // Keys may come in any order and unknown ones are passed over; if a key is repeated, the
      // last one counts.
      for (const auto& [k, v] : *record) {
        if (k == "target") {
          target = &v;
        } else if (k == "method") {
          method = &v;
        } else if (k == "arg") {
          argument = &v;
        }
      }
    }
    if (!record || !target || !method || !method->IsText()) {
      error = fmt::format("call {}: expected {{target, method, arg}}", i);
      return false;
    }
    bool ok = true;
    Trackable* t = HandleOf(*target, ok, error);
    if (!ok) {
      error = fmt::format("call {}: target: {}", i, error);
      return false;
    }
    if (!t) {
      error = fmt::format("call {}: the target is missing", i);
      return false;
    }
    const TypeInfo* type = TypeRegistry::TypeOf(*t);
    if (!type) {
      error = fmt::format("call {}: the target's type is not registered", i);
      return false;
    }
    std::string why;
    const MemberInfo* m = ResolveLevelCall(*type, *method->AsText(), argument, eventArgument, why);
    if (!m) {
      error = fmt::format("call {}: {}", i, why);
      return false;
    }
    BoundCall& call = out.emplace_back();
    call.target = Ref<Trackable>(t);
    // What Instance::Of(t) gives, with the type already at hand.
    if (call.target) call.instance = Instance{dynamic_cast<void*>(t), type, call.target, true};
    // The registry owns the member and does not remove its types, so a plain pointer is enough.
    call.method = m;
    // Left unset without "arg", which is how RunCall knows to pass on the raised value.
    if (argument) call.argument = *argument;
    // The registered type says whether t is a component (registration checks the bases).
    const Object* object =
        type->IsComponent() ? &static_cast<Component*>(t)->GetObject() : dynamic_cast<Object*>(t);
    // "S_Door.Open on Door": built in place, one per call of every event a scene binds.
    const std::string typeName = type->Name();
    const std::string_view objectName = object ? std::string_view(object->Name()) : "?";
    // The 5 is the "." and the " on ": for the example above, 6 + 4 + 4 + 5 = 19 characters.
    call.description.reserve(typeName.size() + m->Name().size() + objectName.size() + 5);
    call.description.append(typeName).append(".").append(m->Name()).append(" on ").append(
        objectName);
  }
  return true;
}

// A target that is no longer live is skipped without a message, while a failure is logged under
// the description made at binding.
void RunCall(const BoundCall& call, const Value& raised) {
  if (!call.instance.IsLive()) return;
  const Value& arg = call.argument ? *call.argument : raised;
  std::string why;
  bool ok = true;
  if (call.method->IsMethod()) {
    Value result;
    // The invoker refuses a wrong argument count, so a method without parameters gets an empty
    // list and the raised value is dropped.
    if (call.method->Parameters().empty()) {
      ok = call.method->Invoke(call.instance, {}, result, why);
    } else {
      ok = call.method->Invoke(call.instance, std::span<const Value>(&arg, 1), result, why);
    }
  } else {
    ok = call.method->Set(call.instance, arg, why);
  }
  if (!ok) Log::Error(fmt::format("level-bound call {} failed: {}", call.description, why));
}

}  // namespace reflect_detail

// --- level-bound call resolution ------------------------------------------------------

namespace {

// Says whether a raised argument of one type can fill a parameter of another, by types alone, as
// no value exists yet at binding. An int fills a float parameter, but a float does not fill an int
// one.
bool Accepts(const TypeInfo& param, const TypeInfo& raised) {
  if (&param == &raised) return true;
  if (param.Kind() == TypeKind::Float) {
    return raised.Kind() == TypeKind::Float || raised.Kind() == TypeKind::Int;
  }
  if (param.Kind() == TypeKind::Int) return raised.Kind() == TypeKind::Int;
  if (param.Kind() == TypeKind::Text) return raised.Kind() == TypeKind::Text;
  if (param.Kind() == TypeKind::Handle && raised.Kind() == TypeKind::Handle) {
    // The raised handle may be to a derived type: an S_Duck handle fills an S_Interactible
    // parameter, not the reverse.
    return param.ElementType() && raised.ElementType() &&
           raised.ElementType()->DerivesFrom(*param.ElementType());
  }
  return false;
}

}  // namespace

// Instance members, inherited ones included, come before static ones, so an inherited instance
// member hides a static one of the same name.
const MemberInfo* FindCallMember(const TypeInfo& type, std::string_view name) {
  if (const MemberInfo* m = type.FindMember(name)) return m;
  return type.FindStaticMember(name);
}

// Settles the parameter type first, then where its value comes from: a given argument is checked
// as a value, and only without one does the type the event raises matter. Null means error holds
// the reason.
const MemberInfo* ResolveLevelCall(const TypeInfo& type, std::string_view method,
                                   const Value* argument, const TypeInfo* raised,
                                   std::string& error) {
  const MemberInfo* m = FindCallMember(type, method);
  if (!m) {
    error = fmt::format("{} has no method \"{}\"", type.Name(), method);
    return nullptr;
  }
  const TypeInfo* param = nullptr;
  if (m->IsMethod()) {
    if (!m->CanInvoke()) {
      error = fmt::format("{}.{} cannot be called from data (unsupported parameter types)",
                          type.Name(), method);
      return nullptr;
    }
    const auto& params = m->Parameters();
    if (params.size() > 1) {
      error = fmt::format("{}.{} takes {} arguments; a level-bound call passes at most one",
                          type.Name(), method, params.size());
      return nullptr;
    }
    if (params.empty()) {
      if (argument) {
        error = fmt::format("{}.{} takes no argument, but \"arg\" is given", type.Name(), method);
        return nullptr;
      }
      return m;
    }
    param = params.front();
  } else if ((m->IsField() || m->IsProperty()) && m->CanWrite() && !m->IsConstant()) {
    // A writable field or property acts like a method with one parameter of its own type; RunCall
    // then sets it.
    param = m->ValueType();
  } else {
    error = fmt::format("{}.{} is not a method", type.Name(), method);
    return nullptr;
  }
  if (argument) {
    std::string why;
    if (!param->Check(*argument, why)) {
      error = fmt::format("{}.{}: \"arg\": {}", type.Name(), method, why);
      return nullptr;
    }
    return m;
  }
  if (!raised) {
    error = fmt::format("{}.{} takes one argument ({}): give \"arg\"", type.Name(), method,
                        param->Name());
    return nullptr;
  }
  if (!Accepts(*param, *raised)) {
    error = fmt::format("{}.{} takes {}, but the event passes {}", type.Name(), method,
                        param->Name(), raised->Name());
    return nullptr;
  }
  return m;
}

}  // namespace platform
