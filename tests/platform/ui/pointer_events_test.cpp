#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_events.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using platform::PointerEventData;
using platform::PointerState;
using platform::Vec2;

// Records every pointer event it receives, with the pointer's position.
class PointerProbe final : public platform::Component,
                           public platform::PointerDownHandler,
                           public platform::PointerUpHandler,
                           public platform::PointerClickHandler,
                           public platform::BeginDragHandler,
                           public platform::DragHandler,
                           public platform::EndDragHandler {
 public:
  std::vector<std::string> events;
  void OnPointerDown(PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(PointerEventData& e) override { Add("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
  void OnDrag(PointerEventData& e) override { Add("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Add("end", e); }

 private:
  void Add(const char* what, const PointerEventData& e) {
    events.push_back(std::string(what) + " " + std::to_string(e.pointerId) + " " +
                     std::to_string(static_cast<int>(e.position.x)));
  }
};

struct PointerTest : UiFixture {
  platform::EventSystem& events = h.Make("EventSystem").AddComponent<platform::EventSystem>();
  platform::Canvas& canvas = MakeCanvas("Canvas");

  // One frame of pointers: each given state, then the release of those not given.
  void Frame(std::initializer_list<PointerState> states) {
    for (const PointerState& s : states)
      events.ProcessPointer(s);
    events.EndPointers();
  }
  static PointerState Mouse(Vec2 at, bool pressed) { return {-1, at, pressed}; }
};

TEST_F(PointerTest, PressAndReleaseOverTheSameObjectClicksIt) {
  // The probe sits on the panel; the hit is its child, which has no handlers of its own.
  auto& panel = MakeImage(canvas.GetObject(), "Panel", {0, 0}, {200, 200});
  auto& probe = panel.GetObject().AddComponent<PointerProbe>();
  MakeImage(panel.GetObject(), "Icon", {0, 0}, {50, 50});
  Frame({Mouse({960, 540}, false)});
  Frame({Mouse({960, 540}, true)});
  Frame({Mouse({963, 541}, true)});  // under the drag threshold
  Frame({Mouse({963, 541}, false)});
  EXPECT_EQ(probe.events, (std::vector<std::string>{"down -1 960", "up -1 963", "click -1 963"}));
  EXPECT_TRUE(events.IsPointerOverGameObject(-1));
}

TEST_F(PointerTest, ReleasingElsewhereOrDraggingIsNoClick) {
  auto& panel = MakeImage(canvas.GetObject(), "Panel", {0, 0}, {200, 200});
  auto& probe = panel.GetObject().AddComponent<PointerProbe>();
  Frame({Mouse({960, 540}, true)});
  Frame({Mouse({1500, 540}, false)});
  EXPECT_EQ(probe.events, (std::vector<std::string>{"down -1 960", "up -1 1500"}));
  EXPECT_FALSE(events.IsPointerOverGameObject(-1));

  probe.events.clear();
  Frame({Mouse({960, 540}, true)});
  Frame({Mouse({975, 540}, true)});  // past 10 pixels: the drag begins
  Frame({Mouse({975, 540}, true)});  // no movement, no drag event
  Frame({Mouse({990, 540}, true)});
  Frame({Mouse({990, 540}, false)});
  EXPECT_EQ(probe.events, (std::vector<std::string>{"down -1 960", "begin -1 975", "drag -1 975",
                                                    "drag -1 990", "up -1 990", "end -1 990"}));
}

TEST_F(PointerTest, FingersAreFollowedApartAndReleasedWhenTheyVanish) {
  auto& left = MakeImage(canvas.GetObject(), "Left", {-400, 0}, {200, 200});
  auto& right = MakeImage(canvas.GetObject(), "Right", {400, 0}, {200, 200});
  auto& leftProbe = left.GetObject().AddComponent<PointerProbe>();
  auto& rightProbe = right.GetObject().AddComponent<PointerProbe>();
  Frame({{0, {560, 540}, true}, {1, {1360, 540}, true}});
  Frame({{1, {1360, 540}, false}});  // finger 0 is gone without a release
  EXPECT_EQ(leftProbe.events, (std::vector<std::string>{"down 0 560", "up 0 560"}));
  EXPECT_EQ(rightProbe.events,
            (std::vector<std::string>{"down 1 1360", "up 1 1360", "click 1 1360"}));
}

// A resting pointer is not ray-cast every frame: what lies under it is worked out when it is
// asked for or pressed, so a panel that opens or closes under it is seen all the same.
TEST_F(PointerTest, ARestingPointerSeesTheUiThatChangedUnderIt) {
  auto& panel = MakeImage(canvas.GetObject(), "Panel", {0, 0}, {200, 200});
  auto& probe = panel.GetObject().AddComponent<PointerProbe>();
  panel.GetObject().SetActive(false);
  Frame({Mouse({960, 540}, false)});
  EXPECT_FALSE(events.IsPointerOverGameObject(-1));

  panel.GetObject().SetActive(true);
  Frame({Mouse({960, 540}, false)});
  EXPECT_TRUE(events.IsPointerOverGameObject(-1));
  panel.GetObject().SetActive(false);
  Frame({Mouse({960, 540}, false)});
  EXPECT_FALSE(events.IsPointerOverGameObject(-1));

  // Opened under the resting pointer, then pressed without moving: the press is the panel's.
  panel.GetObject().SetActive(true);
  Frame({Mouse({960, 540}, false)});
  Frame({Mouse({960, 540}, true)});
  // Held still while the panel moves away: the release is over nothing, so no click.
  panel.GetObject().GetComponent<platform::RectLayout>()->anchoredPosition = {600, 0};
  Frame({Mouse({960, 540}, true)});
  Frame({Mouse({960, 540}, false)});
  EXPECT_EQ(probe.events, (std::vector<std::string>{"down -1 960", "up -1 960"}));
  EXPECT_FALSE(events.IsPointerOverGameObject(-1));
}

TEST_F(PointerTest, ButtonsClickWhenInteractableAndPressingElsewhereDropsTheSelection) {
  auto& image = MakeImage(canvas.GetObject(), "Start", {0, 0}, {200, 80});
  auto& button = image.GetObject().AddComponent<platform::Button>();
  MakeImage(canvas.GetObject(), "Background", {0, 300}, {400, 100});
  int clicks = 0;
  button.onClick.AddListener(&clicks, [&clicks] { ++clicks; });
  Frame({Mouse({960, 540}, true)});
  EXPECT_EQ(events.CurrentSelectedGameObject(), &button.GetObject());
  Frame({Mouse({960, 540}, false)});
  EXPECT_EQ(clicks, 1);

  Frame({Mouse({960, 840}, true)});
  EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr);
  Frame({Mouse({960, 840}, false)});

  button.interactable = false;
  Frame({Mouse({960, 540}, true)});
  Frame({Mouse({960, 540}, false)});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr);
}

}  // namespace
