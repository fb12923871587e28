#pragma once

#include <memory>
#include <string>

#include "input/input_controls.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "tests/support/harness.h"

namespace touch_test {

// An engine with an input system, an event system and a screen-overlay canvas over the
// default 1920 x 1080 screen, where UI objects and sticks are built in code. Touches are
// queued on the real touch screen and seen by the next frame.
struct TouchScreenFixture {
  testing_support::EngineHarness h;
  platform::InputSystem input{&h.engine};
  platform::Object* canvasObject = nullptr;
  platform::Canvas* canvas = nullptr;

  TouchScreenFixture() {
    h.Make("EventSystem").AddComponent<platform::EventSystem>();
    canvasObject = &h.Make("Canvas");
    canvas = &canvasObject->AddComponent<platform::Canvas>();
  }

  // A UI object under `parent` with its lower-left corner at `corner` (canvas units from the
  // canvas's lower left), sized `size`, with an image when `image` is set.
  platform::Object& Box(platform::Object& parent, const std::string& name, platform::Vec2 corner,
                        platform::Vec2 size, bool image = true) {
    platform::Object& o = parent.CreateChild(name);
    auto& rect = o.AddComponent<platform::RectLayout>();
    rect.anchorMin = rect.anchorMax = platform::Vec2(0, 0);
    rect.pivot = platform::Vec2(0, 0);
    rect.anchoredPosition = corner;
    rect.sizeDelta = size;
    if (image) o.AddComponent<platform::Image>();
    return o;
  }
  // A child filling its parent.
  platform::Object& Fill(platform::Object& parent, const std::string& name) {
    platform::Object& o = parent.CreateChild(name);
    auto& rect = o.AddComponent<platform::RectLayout>();
    rect.anchorMin = platform::Vec2(0, 0);
    rect.anchorMax = platform::Vec2(1, 1);
    rect.sizeDelta = platform::Vec2(0, 0);
    o.AddComponent<platform::Image>();
    return o;
  }

  void Touch(int finger, platform::TouchPhase phase, platform::Vec2 position) {
    input.QueueTouch(finger, phase, position);
  }
  void Frames(int count = 1) { h.Frames(count); }

  // The value actions see on the virtual device's control `name` ("leftStick").
  platform::Vec2 Virtual(platform::DeviceKind kind, const char* name) const {
    return input.GetDevice(kind, true).FindControl(name)->ReadVector2();
  }
};

}  // namespace touch_test
