/*
 * Checks the JSON shape of script steps and builds the list of step handlers that exist from the
 * start. Each step check receives the whole step and returns an empty string, or a message for the
 * first problem it meets. The checks index the step by their own member, such as step["aim"],
 * without testing for it, so the caller must already know that the step is an object holding that
 * member. BuiltInSteps ties each check to its step name: "load" and "quit" get their action here,
 * "call" comes complete from CallStep, and the others carry an empty apply.
 */
#include "game/script_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace duckhouse::step_shapes {
namespace {

using nlohmann::json;

// Quotes the names and joins them for a message: button and down become "button", "down" with the
// quotes kept. The comma is added when out already has content, so none leads or trails.
std::string Members(std::initializer_list<std::string_view> names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += fmt::format("\"{}\"", n);
  }
  return out;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Takes the enclosing object and tests for the member first, because operator[] on a const json
// object has no defined result for a missing key.
std::string NeedBool(const json& object, std::string_view member) {
  if (!object.contains(member)) return fmt::format("\"{}\" is missing", member);
  if (!object[std::string(member)].is_boolean())
    return fmt::format("\"{}\" must be true or false", member);
  return {};
}

// Unlike NeedBool this takes the value itself, so the caller must have made sure that the member
// exists; the name serves the message alone. The type test has to come first, since get_ref throws
// on a value that is not a string.
std::string NeedText(const json& value, std::string_view member) {
  if (!value.is_string() || value.get_ref<const std::string&>().empty())
    return fmt::format("\"{}\" must be a non-empty text", member);
  return {};
}

// Objects whose members pick one of several forms, each form a required member set.
struct Form {
  std::initializer_list<std::string_view> members;
};

// Finds which form `object`'s members match exactly; -1 when none.
int MatchForm(const json& object, std::initializer_list<Form> forms) {
  int index = 0;
  for (const Form& form : forms) {
    // Equal size plus every listed member present means the sets are the same, because keys in a
    // JSON object are unique. {"button": "left"} has one member and so fails the two-member form
    // button, down. The result is the position in the caller's list, which the case labels in
    // Mouse and Gamepad rely on: reordering the forms means renumbering the cases.
    bool all = object.size() == form.members.size();
    for (std::string_view m : form.members)
      all = all && object.contains(m);
    if (all) return index;
    ++index;
  }
  return -1;
}

// Needs an array of numbers, as get<double> throws on other types; Gamepad runs IsNumberArray
// first. Both ends are allowed, so -1 and 1 pass.
bool InUnitRange(const json& pair) {
  return std::all_of(pair.begin(), pair.end(), [](const json& v) {
    const double d = v.get<double>();
    return d >= -1.0 && d <= 1.0;
  });
}

bool IsPlainSceneName(const std::string& name) {
  // Slashes and backslashes are outside the accepted characters, and refusing a leading dot rules
  // out "..". "Level 1.b" passes, while ".b" and "a/b" fail. The character test is on ASCII bytes,
  // so accented letters fail too.
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ' || c == '.';
  });
}

}  // namespace

bool IsNumberArray(const json& value, std::size_t count) {
  if (!value.is_array() || value.size() != count) return false;
  // is_number guards the conversion, and isfinite turns away NaN and infinity, which a json number
  // can hold.
  return std::all_of(value.begin(), value.end(),
                     [](const json& v) { return v.is_number() && std::isfinite(v.get<double>()); });
}

std::string CheckMembers(const json& object, std::string_view what,
                         std::initializer_list<std::string_view> required,
                         std::initializer_list<std::string_view> optional) {
  if (!object.is_object()) return fmt::format("{} must be a JSON object", what);
  // Missing members are reported ahead of unexpected ones, so a misspelled required name shows up
  // as the missing correct name rather than as the stray one.
  for (std::string_view r : required) {
    if (!object.contains(r)) return fmt::format("{} has no \"{}\"", what, r);
  }
  for (const auto& [name, value] : object.items()) {
    if (!OneOf(name, required) && !OneOf(name, optional))
      return fmt::format("{} has an unexpected member \"{}\"", what, name);
  }
  return {};
}

std::string Key(const json& step, const StepCheck& /*check*/) {
  if (std::string e = NeedText(step["key"], "key"); !e.empty()) return e;
  return NeedBool(step, "down");
}

std::string Mouse(const json& step, const StepCheck& /*check*/) {
  const json& m = step["mouse"];
  if (!m.is_object()) return "\"mouse\" must be a JSON object";
  // Cases follow the order of the forms: 0 is delta, 1 is position, 2 is button with down. An
  // empty object, or delta and position together, matches none and reaches the default. Inside a
  // case the form's members are known to exist, so they can be indexed directly.
  switch (MatchForm(m, {{{"delta"}}, {{"position"}}, {{"button", "down"}}})) {
    case 0:
      return IsNumberArray(m["delta"], 2) ? "" : "\"delta\" must be [x, y]";
    case 1:
      return IsNumberArray(m["position"], 2) ? "" : "\"position\" must be [x, y]";
    case 2:
      if (!m["button"].is_string() ||
          !OneOf(m["button"].get_ref<const std::string&>(), {"left", "right", "middle"}))
        return "\"button\" must be \"left\", \"right\" or \"middle\"";
      return NeedBool(m, "down");
    default:
      return "\"mouse\" must hold " + Members({"delta"}) + ", " + Members({"position"}) + " or " +
             Members({"button", "down"});
  }
}

std::string Gamepad(const json& step, const StepCheck& /*check*/) {
  const json& g = step["gamepad"];
  if (!g.is_object()) return "\"gamepad\" must be a JSON object";
  switch (
      MatchForm(g, {{{"connected"}}, {{"leftStick"}}, {{"rightStick"}}, {{"button", "down"}}})) {
    case 0:
      return NeedBool(g, "connected");
    case 1:
    case 2: {
      // Both stick forms share this branch. The match was exact, so when leftStick is absent
      // rightStick must be there. The short-circuit below keeps InUnitRange from seeing anything
      // but two finite numbers.
      const json& stick = g.contains("leftStick") ? g["leftStick"] : g["rightStick"];
      if (!IsNumberArray(stick, 2) || !InUnitRange(stick))
        return "a stick value must be [x, y] with x and y from -1 to 1";
      return {};
    }
    case 3:
      if (std::string e = NeedText(g["button"], "button"); !e.empty()) return e;
      return NeedBool(g, "down");
    default:
      return "\"gamepad\" must hold " + Members({"connected"}) + ", " + Members({"leftStick"}) +
             ", " + Members({"rightStick"}) + " or " + Members({"button", "down"});
  }
}

std::string Touch(const json& step, const StepCheck& /*check*/) {
  const json& t = step["touch"];
  // This has to pass before the lines below, which index finger, phase and position without
  // testing for them.
  if (std::string e = CheckMembers(t, "\"touch\"", {"finger", "phase", "position"}, {"delta"});
      !e.empty())
    return e;
  // The JSON parser stores whole numbers without a minus sign as unsigned, so 0 and 3 pass while
  // -1 and 1.0 do not.
  if (!t["finger"].is_number_unsigned()) return "\"finger\" must be a whole number, not negative";
  if (!t["phase"].is_string() || !OneOf(t["phase"].get_ref<const std::string&>(),
                                        {"began", "moved", "stationary", "ended", "cancelled"}))
    return "\"phase\" must be \"began\", \"moved\", \"stationary\", \"ended\" or \"cancelled\"";
  if (!IsNumberArray(t["position"], 2)) return "\"position\" must be [x, y]";
  if (t.contains("delta") && !IsNumberArray(t["delta"], 2)) return "\"delta\" must be [x, y]";
  return {};
}

std::string Aim(const json& step, const StepCheck& /*check*/) {
  return NeedText(step["aim"], "aim");
}

std::string Teleport(const json& step, const StepCheck& /*check*/) {
  return IsNumberArray(step["teleport"], 3) ? "" : "\"teleport\" must be [x, y, z]";
}

std::string Sdk(const json& step, const StepCheck& /*check*/) {
  const json& s = step["sdk"];
  if (std::string e = CheckMembers(s, "\"sdk\"", {"id"}, {}); !e.empty()) return e;
  return NeedText(s["id"], "id");
}

std::string Message(const json& step, const StepCheck& /*check*/) {
  return step["message"].is_string() ? "" : "\"message\" must be a text";
}

std::string Load(const json& step, const StepCheck& check) {
  const json& name = step["load"];
  if (!name.is_string()) return "\"load\" must be a scene name";
  const auto& text = name.get_ref<const std::string&>();
  // The name becomes part of a file path: only plain names, so that a script cannot reach
  // files outside the data folder.
  if (!IsPlainSceneName(text)) return fmt::format("\"{}\" is not a plain scene name", text);
  // With an error code the file test returns false instead of throwing, so a path that cannot be
  // examined is reported like a missing scene.
  std::error_code ec;
  // The extension is appended to the text, so dots in the name survive: "Menu.v2" looks for
  // scenes/Menu.v2.json.
  const auto file = check.dataDir / "scenes" / (text + ".json");
  if (!std::filesystem::is_regular_file(file, ec))
    return fmt::format("there is no scene \"{}\" ({} does not exist)", text, file.string());
  return {};
}

std::string Quit(const json& step, const StepCheck& /*check*/) {
  // The comparison is between json values and respects their type, so 1 and "true" are refused as
  // well as false.
  return step["quit"] == true ? "" : "\"quit\" must be true";
}

std::string CallShape(const json& step, const StepCheck& /*check*/) {
  const json& c = step["call"];
  if (std::string e =
          CheckMembers(c, "\"call\"", {"component", "method"}, {"object", "arg", "args"});
      !e.empty())
    return e;
  if (std::string e = NeedText(c["component"], "component"); !e.empty()) return e;
  if (std::string e = NeedText(c["method"], "method"); !e.empty()) return e;
  if (c.contains("object")) {
    if (std::string e = NeedText(c["object"], "object"); !e.empty()) return e;
  }
  // Giving neither arg nor args is accepted, and so is an empty args list. Null, objects and
  // nested lists are refused as arguments in both forms.
  if (c.contains("arg")) {
    if (c.contains("args")) return "give \"arg\" or \"args\", not both";
    const json& arg = c["arg"];
    if (!arg.is_boolean() && !arg.is_number() && !arg.is_string())
      return "\"arg\" must be true, false, a number or a text";
  }
  if (c.contains("args")) {
    const json& args = c["args"];
    if (!args.is_array()) return "\"args\" must be a list";
    for (const json& arg : args) {
      if (!arg.is_boolean() && !arg.is_number() && !arg.is_string())
        return "each of \"args\" must be true, false, a number or a text";
    }
  }
  return {};
}

}  // namespace duckhouse::step_shapes

namespace duckhouse {

std::vector<ScriptStepHandler> BuiltInSteps() {
  namespace shapes = step_shapes;
  std::vector<ScriptStepHandler> steps;
  steps.push_back({.name = "load",
                   .extraMembers = {},
                   .validate = shapes::Load,
                   .apply = [](const nlohmann::json& step, StepContext& context) {
                     // get<std::string> throws on a value of another type, so this counts on Load
                     // having accepted the step.
                     context.engine.LoadScene(step["load"].get<std::string>());
                   }});
  steps.push_back(
      {.name = "quit",
       .extraMembers = {},
       .validate = shapes::Quit,
       .apply = [](const nlohmann::json&, StepContext& context) { context.quit = true; }});
  steps.push_back(CallStep());
  // Known kinds that wait for their platform part.
  steps.push_back({.name = "key", .extraMembers = {"down"}, .validate = shapes::Key, .apply = {}});
  steps.push_back({.name = "mouse", .extraMembers = {}, .validate = shapes::Mouse, .apply = {}});
  steps.push_back(
      {.name = "gamepad", .extraMembers = {}, .validate = shapes::Gamepad, .apply = {}});
  steps.push_back({.name = "touch", .extraMembers = {}, .validate = shapes::Touch, .apply = {}});
  steps.push_back({.name = "aim", .extraMembers = {}, .validate = shapes::Aim, .apply = {}});
  steps.push_back(
      {.name = "teleport", .extraMembers = {}, .validate = shapes::Teleport, .apply = {}});
  steps.push_back({.name = "sdk", .extraMembers = {}, .validate = shapes::Sdk, .apply = {}});
  steps.push_back(
      {.name = "message", .extraMembers = {}, .validate = shapes::Message, .apply = {}});
  return steps;
}

}  // namespace duckhouse
