/*
 * Answers what UI role a component has by caching the answer per dynamic type. RoleOf and
 * IsSelectable read the same cached bits, and PartsOf uses RoleOf to pick an object's layout and
 * canvas in one pass.
 */
#include "platform/ui/ui_roles.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "platform/engine/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/selectable.h"

namespace platform {

namespace {

// What a type is, as one set of bits.
enum Kind : unsigned char {
  kLayout = 1,
  kCanvas = 2,
  kGraphic = 4,
  kSelectable = 8,
};

unsigned char WorkOutKinds(const Component& component) {
  // Exact comparison is enough for the two final classes; Graphic and Selectable have subclasses,
  // so they need dynamic_cast.
  const std::type_info& type = typeid(component);
  if (type == typeid(RectLayout)) return kLayout;
  if (type == typeid(Canvas)) return kCanvas;
  unsigned char kinds = 0;
  if (dynamic_cast<const Graphic*>(&component)) kinds |= kGraphic;
  if (dynamic_cast<const Selectable*>(&component)) kinds |= kSelectable;
  return kinds;
}

unsigned char KindsOf(const Component& component) {
  // An open-addressed table by type_info address, filled to at most three quarters; types
  // beyond that are worked out every time.
  constexpr std::size_t kSlots = 512;
  struct Slot {
    const std::type_info* type = nullptr;
    unsigned char kinds = 0;
  };
  // Each thread has its own table, so no lock is needed, at the cost of working types out once per
  // thread.
  thread_local std::array<Slot, kSlots> table;
  thread_local std::size_t filled = 0;
  const std::type_info* type = &typeid(component);
  const auto key = reinterpret_cast<std::uintptr_t>(type);
  // The multiplication spreads the address bits, and shifting right by 55 keeps the top nine of
  // 64, giving a slot from 0 to 511.
  std::size_t i = static_cast<std::size_t>((key >> 4) * 0x9E3779B97F4A7C15ull >> 55) % kSlots;
  for (;; i = (i + 1) % kSlots) {
    Slot& slot = table[i];
    // A slot holding another type sends the probe to the next one; entries are never removed, so
    // an empty slot proves the type is not stored.
    if (slot.type == type) return slot.kinds;
    if (slot.type) continue;
    const unsigned char kinds = WorkOutKinds(component);
    // The limit is 512 / 4 * 3 = 384 entries. The slots left empty are what ends the probe for an
    // unknown type.
    if (filled < kSlots / 4 * 3) {
      slot = {type, kinds};
      ++filled;
    }
    return kinds;
  }
}

}  // namespace

UiRole RoleOf(const Component& component) {
  const unsigned char kinds = KindsOf(component);
  if (kinds & kLayout) return UiRole::Layout;
  if (kinds & kCanvas) return UiRole::Canvas;
  if (kinds & kGraphic) return UiRole::Graphic;
  return UiRole::Other;
}

bool IsSelectable(const Component& component) {
  return (KindsOf(component) & kSelectable) != 0;
}

UiParts PartsOf(const Object& object) {
  UiParts parts;
  for (const auto& c : object.Components()) {
    // Skipping dead components lets a live one further on take the part.
    if (!c->IsAlive()) continue;
    const UiRole role = RoleOf(*c);
    if (role == UiRole::Layout && !parts.layout) parts.layout = static_cast<RectLayout*>(c.get());
    if (role == UiRole::Canvas && !parts.canvas) parts.canvas = static_cast<Canvas*>(c.get());
  }
  return parts;
}

}  // namespace platform
