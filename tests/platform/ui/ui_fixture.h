#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/engine/object.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "tests/support/harness.h"

// An engine with a 1920 x 1080 screen and helpers that build UI trees in code.
struct UiFixture : ::testing::Test {
  testing_support::EngineHarness h;
  platform::Screen screen;

  UiFixture() { h.engine.SetService<platform::Screen>(&screen); }

  platform::Canvas& MakeCanvas(
      const std::string& name,
      platform::RenderMode mode = platform::RenderMode::ScreenSpaceOverlay) {
    auto& canvas = h.Make(name).AddComponent<platform::Canvas>();
    canvas.renderMode = mode;
    return canvas;
  }

  // A child of `parent` with a rectangle: anchors both at `anchor`, pivot at the centre.
  platform::RectLayout& MakeRect(platform::Object& parent, const std::string& name,
                                 platform::Vec2 position, platform::Vec2 size,
                                 platform::Vec2 anchor = {0.5f, 0.5f}) {
    auto& rect = parent.CreateChild(name).AddComponent<platform::RectLayout>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
  }
  // The same with an image on it (a raycast target).
  platform::Image& MakeImage(platform::Object& parent, const std::string& name,
                             platform::Vec2 position, platform::Vec2 size) {
    return MakeRect(parent, name, position, size).GetObject().AddComponent<platform::Image>();
  }
};

inline void ExpectRect(const platform::Rect& actual, const platform::Rect& expected,
                       float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}
