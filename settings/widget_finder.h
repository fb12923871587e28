#pragma once

#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"

namespace settings_detail {

// The widget a settings control drives: `target` when set, else the first widget of its kind
// at or below the control's object (inactive ones too), which is then kept in `target`. With
// none, logs `message` with the control's object and returns null.
template <class W>
W* FindWidget(platform::Component& control, platform::Ref<W>& target, std::string_view message) {
  if (!target) target = control.GetObject().template GetComponentInChildren<W>(true);
  if (W* widget = target.Get()) return widget;
  platform::Log::Info(message, &control.GetObject());
  return nullptr;
}

}  // namespace settings_detail
