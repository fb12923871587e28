#pragma once

// What the UI's walks over the hierarchy need to know of a component, without a
// dynamic_cast per component (private to platform/ui).

namespace platform {

class Canvas;
class Component;
class Object;
class RectLayout;

enum class UiRole : unsigned char { Other, Layout, Canvas, Graphic };

// The role of `component`'s type, looked up by the address of its type_info: the first
// component of a type works it out with typeid and dynamic_cast (both compare type names
// letter by letter when they differ), every later one finds it in a short list. Two
// type_info objects of one type (as separate shared objects may have) only make two entries
// with the same answer.
[[nodiscard]] UiRole RoleOf(const Component& component);
// Whether `component` is a Selectable (a button, toggle, slider, ...), looked up the same way.
[[nodiscard]] bool IsSelectable(const Component& component);

// The first live RectLayout and Canvas of an object, from one look at its components: what
// GetComponent<RectLayout>() and GetComponent<Canvas>() give (both classes are final).
struct UiParts {
  RectLayout* layout = nullptr;
  Canvas* canvas = nullptr;
};
[[nodiscard]] UiParts PartsOf(const Object& object);

}  // namespace platform
