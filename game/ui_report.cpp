// The UI of a run: the UI subsystem fed by the mouse and the touch screen, and the report's
// "ui" section.
//
//   "ui": {"labels": {"Canvas - Menu/Title": "Duck House", ...},
//          "fills": {"Canvas - Gameplay/StatusPanel/ProgressBar": 0.1},
//          "buttons": {"Canvas - Menu/StartBtn": {"rect": [x, y, w, h], "interactable": true}},
//          "selected": "Canvas - Menu/ContinueBtn"}
//
// Objects are keyed by their path from their scene root, names joined by "/". When two
// active objects share a path, the later ones get " #2", " #3", ... so none is lost.

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "game/report.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using nlohmann::ordered_json;

class UiService final : public duckhouse::RunnerService {
 public:
  explicit UiService(platform::Engine& engine)
      : input_(engine.Service<platform::InputSystem>()), ui_(engine, input_) {
    if (input_) {
      mouse_ = std::make_unique<platform::MousePointerFeed>(*input_);
      touch_ = std::make_unique<platform::TouchPointerFeed>(*input_);
      ui_.AddFeed(mouse_.get());
      ui_.AddFeed(touch_.get());
    }
  }
  ~UiService() override {
    if (mouse_) ui_.RemoveFeed(mouse_.get());
    if (touch_) ui_.RemoveFeed(touch_.get());
  }

 private:
  const platform::InputSystem* input_;
  platform::UiSystem ui_;
  std::unique_ptr<platform::MousePointerFeed> mouse_;
  std::unique_ptr<platform::TouchPointerFeed> touch_;
};

std::string PathOf(const platform::Object& object) {
  std::string path = object.Name();
  for (const platform::Object* o = object.Parent(); o; o = o->Parent())
    path = o->Name() + "/" + path;
  return path;
}

// Unique keys for one map of the section.
class Keys {
 public:
  std::string For(const platform::Object& object) {
    std::string path = PathOf(object);
    const int n = ++seen_[path];
    return n == 1 ? path : path + " #" + std::to_string(n);
  }

 private:
  std::unordered_map<std::string, int> seen_;
};

// Pixels to a thousandth, so float noise does not show in the report.
double Tidy(float value) {
  return std::round(static_cast<double>(value) * 1000.0) / 1000.0;
}

std::optional<ordered_json> WriteUi(const duckhouse::ReportContext& context) {
  const platform::Engine& engine = context.engine;
  ordered_json labels = ordered_json::object();
  Keys labelKeys;
  for (platform::TextWidget* label : engine.FindComponents<platform::TextWidget>()) {
    if (!label->IsActiveAndEnabled()) continue;
    labels[labelKeys.For(label->GetObject())] = label->text;
  }
  ordered_json fills = ordered_json::object();
  Keys fillKeys;
  for (platform::Image* image : engine.FindComponents<platform::Image>()) {
    if (!image->IsActiveAndEnabled() || image->type != platform::ImageType::Filled) continue;
    fills[fillKeys.For(image->GetObject())] = Tidy(image->FillAmount());
  }
  ordered_json buttons = ordered_json::object();
  Keys buttonKeys;
  for (platform::Button* button : engine.FindComponents<platform::Button>()) {
    if (!button->IsActiveAndEnabled()) continue;
    ordered_json rect = ordered_json::array();
    if (const auto* layout = button->GetObject().GetComponent<platform::RectLayout>()) {
      const platform::Rect r = layout->ScreenRect();
      rect = ordered_json::array({Tidy(r.x), Tidy(r.y), Tidy(r.width), Tidy(r.height)});
    }
    buttons[buttonKeys.For(button->GetObject())] = {{"rect", rect},
                                                    {"interactable", button->IsInteractable()}};
  }
  ordered_json selected = nullptr;
  if (const platform::EventSystem* events = platform::EventSystem::Current(engine)) {
    if (const platform::Object* object = events->CurrentSelectedGameObject())
      selected = PathOf(*object);
  }
  return ordered_json{
      {"labels", labels}, {"fills", fills}, {"buttons", buttons}, {"selected", selected}};
}

const bool registered = [] {
  duckhouse::RunnerServices::Register(
      {.name = "ui", .order = 150, .create = [](duckhouse::RunSetup& setup) {
         return std::make_unique<UiService>(setup.engine);
       }});
  duckhouse::ReportSections::Register(
      {.name = "ui", .order = 1100, .phase = duckhouse::ReportPhase::Live, .write = WriteUi});
  return true;
}();

}  // namespace
