// The "call" step: runs a method of a component, found through the type registry, the way a
// level-bound event does.
//
//   {"t": 4, "call": {"component": "S_Chronometer", "object": "Chronometer",
//                     "method": "SaveTime"}}
//   {"t": 4, "call": {"component": "S_BarksCallerMuseum", "method": "StartBark", "arg": 2}}
//
// When the script is read, the type must be a registered component type with a method of that
// name taking no argument, or one argument that "arg" converts to. When the step applies, the
// target is the first component of that type (or a type derived from it) on an object active
// in the hierarchy, in creation order, restricted to objects named "object" when given. No
// target, or a failing call, is logged as an error and the run goes on.

#include <array>
#include <span>
#include <string>

#include <fmt/format.h>

#include "game/script_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/type_info.h"

namespace duckhouse {
namespace {

using nlohmann::json;

platform::Value ArgumentValue(const json& arg) {
  if (arg.is_boolean()) return platform::Value(arg.get<bool>());
  if (arg.is_number_unsigned() || arg.is_number_integer()) {
    // Integers beyond int64 arrive as unsigned; the parameter's range check refuses them.
    if (arg.is_number_unsigned() && arg.get<std::uint64_t>() > INT64_MAX)
      return platform::Value(arg.get<double>());
    return platform::Value(arg.get<std::int64_t>());
  }
  if (arg.is_number_float()) return platform::Value(arg.get<double>());
  return platform::Value(arg.get<std::string>());
}

struct CallTarget {
  const platform::TypeInfo* type = nullptr;
  const platform::MemberInfo* method = nullptr;
};

// Looks up the type and method; returns what is wrong, or fills `target`.
std::string Resolve(const json& call, CallTarget& target) {
  const auto& typeName = call["component"].get_ref<const std::string&>();
  const auto& methodName = call["method"].get_ref<const std::string&>();
  const platform::TypeInfo* type = platform::TypeRegistry::Find(typeName);
  if (!type || !type->IsComponent()) return fmt::format("unknown component type \"{}\"", typeName);
  const platform::MemberInfo* method = platform::FindCallMember(*type, methodName);
  if (!method || !method->IsMethod())
    return fmt::format("{} has no method \"{}\"", typeName, methodName);
  const auto& params = method->Parameters();
  if (call.contains("arg")) {
    if (params.size() != 1)
      return fmt::format("{}.{} takes {} arguments, not one", typeName, methodName, params.size());
    std::string why;
    if (params.front() && !params.front()->Check(ArgumentValue(call["arg"]), why))
      return fmt::format("\"arg\" does not suit {}.{}: {}", typeName, methodName, why);
  } else if (!params.empty()) {
    return fmt::format("{}.{} takes {} argument{}: give \"arg\"", typeName, methodName,
                       params.size(), params.size() == 1 ? "" : "s");
  }
  target = {type, method};
  return {};
}

std::string Validate(const json& step, const StepCheck& check) {
  if (std::string e = step_shapes::CallShape(step, check); !e.empty()) return e;
  CallTarget target;
  return Resolve(step["call"], target);
}

void Apply(const json& step, StepContext& context) {
  const json& call = step["call"];
  CallTarget target;
  if (std::string e = Resolve(call, target); !e.empty()) {
    context.Fail("call: " + e);
    return;
  }
  const std::string* objectName =
      call.contains("object") ? &call["object"].get_ref<const std::string&>() : nullptr;
  platform::Component* found = nullptr;
  for (platform::Component* c : context.engine.FindComponents<platform::Component>()) {
    if (objectName && c->GetObject().Name() != *objectName) continue;
    const platform::TypeInfo* type = platform::TypeRegistry::TypeOf(*c);
    if (type && type->DerivesFrom(*target.type)) {
      found = c;
      break;
    }
  }
  const std::string where = objectName ? fmt::format(" on \"{}\"", *objectName) : std::string();
  if (!found) {
    context.Fail(fmt::format("call: no active {}{} to call {}", target.type->Name(), where,
                             target.method->Name()));
    return;
  }
  std::array<platform::Value, 1> args;
  std::span<const platform::Value> passed;
  if (call.contains("arg")) {
    args[0] = ArgumentValue(call["arg"]);
    passed = std::span<const platform::Value>(args.data(), 1);
  }
  platform::Value result;
  std::string why;
  if (!target.method->Invoke(platform::Instance::Of(static_cast<platform::Trackable*>(found)),
                             passed, result, why)) {
    context.Fail(fmt::format("call: {}.{}{} failed: {}", target.type->Name(), target.method->Name(),
                             where, why));
  }
}

}  // namespace

ScriptStepHandler CallStep() {
  return {.name = "call", .extraMembers = {}, .validate = Validate, .apply = Apply};
}

}  // namespace duckhouse
