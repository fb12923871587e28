// The touch panel as the house level places it, on a phone screen and on the runner's
// screens: each stick and the stop button lies wholly on the screen, no other visible UI of
// the level is drawn over or under it, and every point of it takes a touch (a stick under
// other UI that catches touches would ignore its fingers).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/save_store.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"

namespace {

// Owns one in-process run of the house level. The engine is handed raw pointers to the store and
// loader, so both are declared before it and, with members destroyed in reverse order, outlive it
// even where the destructor body does not reset it.
struct HouseRun {
  duckhouse::PlayOptions options;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  std::unique_ptr<platform::SceneLoader> loader;
  std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
  std::vector<std::unique_ptr<duckhouse::RunnerService>> services;

  // Needs DH_DATA_DIR to be set, because the path is built straight from getenv's result. The
  // store and scene source are registered before any service is created, and the services exist
  // before the startup hooks run.
  HouseRun(int width, int height) {
    options.data = std::getenv("DH_DATA_DIR");
    loader = std::make_unique<platform::SceneLoader>(options.data);
    SaveStore::SetStore(store.get());
    engine->SetService<platform::PreferenceStore>(store.get());
    engine->SetSceneSource(loader.get());
    duckhouse::RunSetup setup{*engine, options, *store};
    for (const duckhouse::RunnerServiceFactory* factory : duckhouse::RunnerServices::All()) {
      // A factory may have no create function, and create may return null; neither leaves an entry
      // in the list.
      if (!factory->create) continue;
      if (auto service = factory->create(setup)) services.push_back(std::move(service));
    }
    // The size is set before the level loads, so the load and the first frame both see the screen
    // under test.
    if (auto* screen = engine->Service<platform::Screen>()) screen->SetSize(width, height);
    engine->RunStartupHooks();
    engine->LoadSceneNow("Level_1_House");
    engine->Tick(options.frameTime);
  }
  // The order matters: the engine quits while its services still exist, the services go before the
  // engine they were set up with, and the static SaveStore lets go of the store before the member
  // that owns it is destroyed.
  ~HouseRun() {
    engine->Quit();
    // Popping from the back destroys the services in the reverse of their creation order, which a
    // vector's own destructor does not promise.
    while (!services.empty())
      services.pop_back();
    engine.reset();
    SaveStore::SetStore(nullptr);
  }
};

// The comparisons are strict, so rectangles that only share an edge do not overlap: with one
// spanning x 0 to 10 and the other starting at 10, 10 < 10 is false.
bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Climbs the parent chain from the object, which itself counts as a match. A null object gives
// false.
bool IsSelfOrBelow(const platform::Object* object, const platform::Object& root) {
  for (const platform::Object* o = object; o; o = o->Parent()) {
    if (o == &root) return true;
  }
  return false;
}

TEST(TouchPanelLayout, ControlsLieOnTheScreenWithNoOtherUiOverThem) {
  // Stops the test before HouseRun would build a path from a null pointer.
  ASSERT_NE(std::getenv("DH_DATA_DIR"), nullptr);
  const struct { int width, height; } screens[] = {{2400, 1080}, {1920, 1080}, {1280, 720}};
  for (const auto& s : screens) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    HouseRun run(s.width, s.height);
    platform::Object* panel = run.engine->FindObject("JoystickPanel");
    ASSERT_NE(panel, nullptr);
    const platform::EventSystem* events = platform::EventSystem::Current(*run.engine);
    ASSERT_NE(events, nullptr);
    std::vector<platform::RaycastResult> hits;
    for (const char* name : {"MoveStick", "LookStick", "StopButton"}) {
      SCOPED_TRACE(name);
      const platform::Object* control = panel->FindChild(name);
      ASSERT_NE(control, nullptr);
      const platform::Rect r = control->GetComponent<platform::RectLayout>()->ScreenRect();
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.width, static_cast<float>(s.width));
      EXPECT_LE(r.y + r.height, static_cast<float>(s.height));
      for (const platform::Graphic* g : run.engine->FindComponents<platform::Graphic>()) {
        // The whole panel is left out here, so its controls are not compared with one another; the
        // touch check below is stricter and accepts only the control itself and its children.
        if (!g->IsActiveAndEnabled() || IsSelfOrBelow(&g->GetObject(), *panel)) continue;
        const platform::RectLayout* layout = g->GetRectLayout();
        if (!layout) continue;
        EXPECT_FALSE(Overlap(r, layout->ScreenRect())) << g->GetObject().Name() << " overlaps it";
      }
      // Some 100 points over the control.
      for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
          // Samples the centre of each cell in a 10 by 10 grid: i = 0 lies at 5% of the width and
          // i = 9 at 95%, so no point falls on an edge shared with a neighbour.
          const platform::Vec2 p(r.x + r.width * (static_cast<float>(i) + 0.5f) / 10,
                                 r.y + r.height * (static_cast<float>(j) + 0.5f) / 10);
          events->RaycastAll(p, hits);
          // Without this, a point that hits nothing would pass, as the loop below would have
          // nothing to check.
          ASSERT_FALSE(hits.empty()) << "nothing to touch at " << p.x << ", " << p.y;
          for (const platform::RaycastResult& hit : hits) {
            // Every hit is checked, not just the first, so UI that catches touches beneath the
            // control fails too.
            ASSERT_TRUE(IsSelfOrBelow(hit.gameObject.Get(), *control))
                << hit.gameObject->Name() << " lies over " << name << " at " << p.x << ", " << p.y;
          }
        }
      }
    }
  }
}

}  // namespace
