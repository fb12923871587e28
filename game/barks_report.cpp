// The run report's "barks" and "password" sections: what every speech bubble shows, and how
// far every password manager's entry has come.
//
//   "barks": {"Barks/DogBubble": {"text": "Woof!", "state": "revealing"}, ...}
//   (state: "hidden", "revealing", "shown" or "disappearing")
//   "password": {"PasswordRoom": {"index": 2, "successes": 1}}

#include <cctype>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/report.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/reflect/enum_names.h"
#include "world/barks.h"
#include "world/button_password.h"

namespace {

using nlohmann::ordered_json;

// Names from the root down: "Barks/DogBubble".
std::string PathOf(const platform::Object& object) {
  std::string path = object.Name();
  for (const platform::Object* o = object.Parent(); o; o = o->Parent())
    path = o->Name() + "/" + path;
  return path;
}

// The line the bubble holds and what of it shows: a label that is not active in the
// hierarchy (a bubble hidden by its feedback) shows nothing, whatever its animator holds.
ordered_json Bubble(const platform::TextAnimator* label) {
  if (!label) return {{"text", nullptr}, {"state", nullptr}};
  std::string state = platform::EnumName(
      label->GetObject().ActiveInHierarchy() ? label->State() : platform::TextState::Hidden);
  for (char& c : state)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {{"text", label->Text()}, {"state", state}};
}

// Every bubble below `object`, inactive ones included (a bubble is often shown by
// activating it), depth first.
void AddBubbles(const platform::Object& object, ordered_json& out) {
  for (const auto* bark : object.GetComponents<S_BarkObject>())
    out[PathOf(object)] = Bubble(bark->textLabel.Get());
  for (const auto* bark : object.GetComponents<S_BarkUI>())
    out[PathOf(object)] = Bubble(bark->textLabel.Get());
  for (const auto& child : object.Children())
    AddBubbles(*child, out);
}

// Left out when the loaded scenes have no bubble.
std::optional<ordered_json> WriteBarks(const duckhouse::ReportContext& context) {
  ordered_json barks = ordered_json::object();
  for (const platform::Scene* scene : context.engine.LoadedScenes()) {
    for (const auto& root : scene->Roots())
      AddBubbles(*root, barks);
  }
  if (barks.empty()) return std::nullopt;
  return barks;
}

std::optional<ordered_json> WritePassword(const duckhouse::ReportContext& context) {
  ordered_json managers = ordered_json::object();
  for (const auto* manager : context.engine.FindComponents<S_ButtonPasswordManager>()) {
    managers[PathOf(manager->GetObject())] = {{"index", manager->currentSequenceIndex},
                                              {"successes", manager->Successes()}};
  }
  if (managers.empty()) return std::nullopt;
  return managers;
}

const bool registered = duckhouse::ReportSections::Register({.name = "barks",
                                                             .order = 1300,
                                                             .phase = duckhouse::ReportPhase::Live,
                                                             .write = WriteBarks}) &&
                        duckhouse::ReportSections::Register({.name = "password",
                                                             .order = 1310,
                                                             .phase = duckhouse::ReportPhase::Live,
                                                             .write = WritePassword});

}  // namespace
