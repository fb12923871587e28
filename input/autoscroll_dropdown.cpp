/*
 * Turns the dropdown's chosen index into a scroll bar position between 0.001 and 1, and does
 * nothing when a needed part is missing or inactive.
 */
#include "input/autoscroll_dropdown.h"

#include <algorithm>

#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/scroll.h"

DH_COMPONENT(AutoscrollDropdown, platform::Component, target)

void AutoscrollDropdown::OnPointerClick(platform::PointerEventData& /*event*/) {
  platform::Dropdown* dropdown = target.Get();
  if (!dropdown || !dropdown->GetObject().GetComponentInChildren<platform::ScrollBar>()) return;
  if (!dropdown->GetObject().ActiveInHierarchy() || !dropdown->IsInteractable()) return;
  const auto* view = GetObject().GetComponentInChildren<platform::ScrollRect>();
  platform::ScrollBar* bar = view ? view->verticalScrollbar.Get() : nullptr;
  const auto count = dropdown->options.size();
  // One option would divide by zero below.
  if (count <= 1 || !bar) return;
  // Choice 1 of 5 gives 0.25, or 0.75 on a bar that does not run top to bottom.
  float position = static_cast<float>(dropdown->Value()) / static_cast<float>(count - 1);
  if (bar->direction != platform::ScrollBarDirection::TopToBottom) position = 1 - position;
  bar->SetValue(std::max(position, 0.001f));
}
