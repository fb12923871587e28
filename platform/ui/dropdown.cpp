/*
 * Keeps the chosen index and the caption in step, and builds the opened list as a tree of child
 * objects each time it is shown. A left click or a submit goes to Show or Hide, depending on
 * whether list_ holds a list. Each item's toggle leads back through OnItemToggled to SetValue and
 * then Hide. Options are read while the list is being built, so later changes to them appear only
 * at the next opening.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/scroll.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

DH_TYPE(platform::DropdownOption, text)
DH_COMPONENT(platform::Dropdown, platform::Selectable, options, captionText, itemHeight,
             visibleItems, onValueChanged, (value, Value, SetValueWithoutNotify), SetValue,
             SetValueWithoutNotify, ClearOptions, RefreshShownValue, Show, Hide, IsExpanded)

namespace platform {

namespace {

// Used twice in Show, as the width of the bar and as the strip taken off the viewport, so the two
// sit side by side without overlapping.
constexpr float kScrollbarWidth = 20;
// The opened list draws over the rest of its canvas.
constexpr int kListSortingOrder = 30000;

RectLayout& Layout(Object& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                   Vec2 sizeDelta) {
  auto& layout = object.AddComponent<RectLayout>();
  layout.anchorMin = anchorMin;
  layout.anchorMax = anchorMax;
  layout.pivot = pivot;
  layout.anchoredPosition = position;
  layout.sizeDelta = sizeDelta;
  return layout;
}

Color Shade(Color c, float factor) {
  auto f = [factor](float v) { return std::min(1.0F, v * factor); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

}  // namespace

int Dropdown::Clamp(int index) const {
  // With no options the upper bound would be -1, below the lower one, which std::clamp does not
  // allow. The 0 returned here is therefore not a valid index, and callers must still check for an
  // empty list.
  if (options.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
  const int next = Clamp(index);
  // The clamped index is compared, so with three options and 2 chosen, SetValue(9) also ends here
  // and raises nothing. Otherwise value and caption are both updated before listeners run.
  if (next == value_) return;
  value_ = next;
  RefreshShownValue();
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value_ = Clamp(index);
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

// Appends to the existing options and leaves the chosen index as it is.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts)
    options.push_back(DropdownOption{t});
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  TextWidget* caption = captionText.Get();
  if (!caption) return;
  // The options are public and may have shrunk since value_ was set, so the index is clamped again
  // for reading; value_ itself is not changed.
  const int index = Clamp(value_);
  caption->text = options.empty() ? std::string() : options[static_cast<std::size_t>(index)].text;
}

bool Dropdown::IsExpanded() const {
  return static_cast<bool>(list_);
}

Object* Dropdown::List() const {
  return list_.Get();
}

void Dropdown::Start() {
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  Hide();
}

void Dropdown::Show() {
  // Opening twice would build a second list and lose the reference to the first.
  if (IsExpanded() || !IsInteractable()) return;
  const int count = static_cast<int>(options.size());
  // At the default height of 20 and 5 visible items, 8 options give 100, 2 give 40 and none still
  // gives one row of 20. The inner max keeps the upper bound from falling below 1.
  const float shown =
      itemHeight * static_cast<float>(std::clamp(count, 1, std::max(1, visibleItems)));

  // The list takes its looks from the dropdown: a background a shade darker than the
  // dropdown's own graphic, items in that graphic's colour with the chosen one lighter, and
  // labels in the caption's colour, size and alignment.
  const Graphic* own = targetGraphic.Get();
  const Color base = own ? own->color : Color{0.25f, 0.25f, 0.25f, 1};
  const TextWidget* caption = captionText.Get();

  Object& list = GetObject().CreateChild("Dropdown List");
  // Anchored along the dropdown's bottom edge with the pivot at its own top, so the list hangs
  // below at the same width.
  Layout(list, {0, 0}, {1, 0}, {0.5f, 1}, {0, 0}, {0, shown});
  auto& canvas = list.AddComponent<Canvas>();
  canvas.overrideSorting = true;
  canvas.sortingOrder = kListSortingOrder;
  list.AddComponent<Image>().color = Shade(base, 0.6f);
  auto& scroll = list.AddComponent<ScrollRect>();
  scroll.horizontal = false;

  Object& viewport = list.CreateChild("Viewport");
  scroll.viewport = Layout(viewport, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {-kScrollbarWidth, 0});
  Object& content = viewport.CreateChild("Content");
  // As tall as all the options together: 8 of them at 20 make 160, which scrolls inside a list 100
  // high.
  scroll.content = Layout(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0},
                          {0, itemHeight * static_cast<float>(count)});
  for (int i = 0; i < count; ++i) {
    const std::string& label = options[static_cast<std::size_t>(i)].text;
    Object& item = content.CreateChild(fmt::format("Item {}: {}", i, label));
    Layout(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -itemHeight * static_cast<float>(i)},
           {0, itemHeight});
    auto& background = item.AddComponent<Image>();
    background.color = i == value_ ? Shade(base, 1.35f) : base;
    auto& toggle = item.AddComponent<Toggle>();
    toggle.targetGraphic = background;
    Object& text = item.CreateChild("Item Label");
    Layout(text, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& itemText = text.AddComponent<Text>();
    itemText.text = label;
    if (caption) {
      itemText.color = caption->color;
      itemText.fontSize = caption->fontSize;
      itemText.alignment = caption->alignment;
    }
    // Ray casts skip the label, so the hit lands on the item's background behind it.
    itemText.raycastTarget = false;
    // Set silently and before the listener is added, so building the list does not choose an item.
    toggle.SetIsOnWithoutNotify(i == value_);
    // Any click on an item chooses it, the one already chosen too, and closes the list.
    toggle.onValueChanged.AddListener(&toggle, [this, i](bool) { OnItemToggled(i); });
  }

  Object& bar = list.CreateChild("Scrollbar");
  Layout(bar, {1, 0}, {1, 1}, {1, 1}, {0, 0}, {kScrollbarWidth, 0});
  bar.AddComponent<Image>().color = Shade(base, 0.45f);
  auto& scrollbar = bar.AddComponent<ScrollBar>();
  scrollbar.direction = ScrollBarDirection::BottomToTop;
  Object& area = bar.CreateChild("Sliding Area");
  Layout(area, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Object& handle = area.CreateChild("Handle");
  scrollbar.handleRect = Layout(handle, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  handle.AddComponent<Image>().color = Shade(base, 1.6f);
  scroll.verticalScrollbar = scrollbar;
  // The scroll view links to its bar when enabled, which has happened already.
  scroll.SetEnabled(false);
  scroll.SetEnabled(true);

  list_ = Ref<Object>(&list);
}

void Dropdown::Hide() {
  Object* list = list_.Get();
  // Cleared before the destruction, so the dropdown counts as closed at once and a repeated Hide
  // finds nothing to destroy.
  list_.Reset();
  if (list) GetEngine().Destroy(*list);
}

void Dropdown::OnItemToggled(int index) {
  // Listeners of onValueChanged run while the list is still open; one that calls Hide itself
  // leaves the next line with nothing to do.
  SetValue(index);
  Hide();
}

void Dropdown::OnPointerClick(PointerEventData& event) {
  if (event.button != PointerButton::Left) return;
  if (IsExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::OnSubmit() {
  if (IsExpanded()) {
    Hide();
  } else {
    Show();
  }
}

}  // namespace platform
