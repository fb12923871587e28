/*
 * Polls the SDK on each input update and makes the on-screen panel match whether an advert is
 * showing. The handle to the panel's root doubles as the shown state, so Show and Hide each run
 * once per change.
 */
#include "publishing/advert_overlay.h"

#include "platform/kits/publisher_sdk.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text.h"

namespace {

void Fill(platform::RectLayout& rect) {
  // Anchoring to opposite corners with no extra size stretches the rectangle over its whole
  // parent.
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
}

}  // namespace

AdvertOverlay::AdvertOverlay(platform::Engine& engine, platform::PublisherSdk& sdk)
    : engine_(engine), sdk_(sdk) {
  engine_.AddSubsystem(this);
}

AdvertOverlay::~AdvertOverlay() {
  engine_.RemoveSubsystem(this);
  // At the end of a run the engine has already destroyed the panel with its scene.
  if (!engine_.HasQuit()) Hide();
}

void AdvertOverlay::InputUpdate() {
  if (engine_.HasQuit()) return;
  if (sdk_.AdvertShowing() && !panel_) Show();
  if (!sdk_.AdvertShowing() && panel_) Hide();
}

void AdvertOverlay::Show() {
  platform::Object& root = engine_.CreateObject("Advert", &engine_.PersistentScene());
  auto& canvas = root.AddComponent<platform::Canvas>();
  canvas.sortingOrder = kSortingOrder;
  canvas.scaleMode = platform::ScaleMode::ScaleWithScreenSize;
  canvas.matchWidthOrHeight = 0.5f;
  platform::Object& panel = root.CreateChild("Panel");
  Fill(panel.AddComponent<platform::RectLayout>());
  panel.AddComponent<platform::Image>().color = {0.05f, 0.05f, 0.08f, 1};
  platform::Object& label = panel.CreateChild("Text");
  Fill(label.AddComponent<platform::RectLayout>());
  auto& text = label.AddComponent<platform::Text>();
  text.text = "advert";
  text.fontSize = 96;
  text.alignment = platform::TextAnchor::MiddleCenter;
  // The label ignores pointer hits, leaving them to the full-screen image behind it.
  text.raycastTarget = false;
  // The handle keeps the root, not the inner panel, so Hide destroys the canvas and everything
  // under it together.
  panel_ = platform::Ref<platform::Object>(&root);
}

void AdvertOverlay::Hide() {
  if (platform::Object* panel = panel_.Get()) engine_.Destroy(*panel);
  panel_ = nullptr;
}
