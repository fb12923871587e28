#include "platform/ui/event_system.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_registry.h"
#include "platform/ui/ui_roles.h"

DH_COMPONENT(platform::EventSystem, platform::Component, firstSelectedGameObject,
             sendNavigationEvents, pixelDragThreshold, SetSelectedGameObject)

namespace platform {

EventSystem* EventSystem::Current(const Engine& engine) {
  if (const auto* registry = engine.Service<UiRegistry>()) {
    const auto& live = registry->EventSystems();
    return live.empty() ? nullptr : live.front();
  }
  for (EventSystem* events : engine.FindComponents<EventSystem>()) {
    if (events->IsActiveAndEnabled()) return events;
  }
  return nullptr;
}

void EventSystem::Awake() {
  if (!selected_ && firstSelectedGameObject) selected_ = firstSelectedGameObject;
}

void EventSystem::OnEnable() {
  if (auto* registry = GetEngine().Service<UiRegistry>()) registry->Add(*this);
}

void EventSystem::OnDisable() {
  if (auto* registry = GetEngine().Service<UiRegistry>()) registry->Remove(*this);
  // A disabled event system lets go of its pointers without sending events.
  pointers_.clear();
}

void EventSystem::SetSelectedGameObject(Object* object) {
  Object* old = selected_.Get();
  if (old == object) return;
  selected_ = Ref<Object>(object);
  if (old) ForEachSelectable(*old, &Selectable::OnDeselect);
  if (object) ForEachSelectable(*object, &Selectable::OnSelect);
}

// By index, so that a handler adding a component to the object does not upset the walk;
// destroyed components stay in the list until the end of the frame and are skipped.
void EventSystem::ForEachSelectable(const Object& object, void (Selectable::*call)()) {
  const auto& components = object.Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    auto* s = dynamic_cast<Selectable*>(components[i].get());
    if (s && s->IsAlive()) (s->*call)();
  }
}

// --- Ray casts ---

namespace {

struct CanvasWalk {
  const Vec2& point;
  const Camera* camera;
  Canvas* root;
  std::vector<RaycastResult>& out;
  std::vector<Graphic*>& graphics;  // scratch for one object's graphics
  int depth = 0;
};

// The local-to-world matrix of an object of the walk, worked out when a hit test at or below
// the object first needs it (most UI objects are never tested: labels and panels that catch no
// pointer), from its parent's in the same way; the same products as working out every one.
class LazyMatrix {
 public:
  // A root canvas's, known at once.
  explicit LazyMatrix(const glm::mat4& value) : value_(value), known_(true) {}
  // A layout's in its parent's space: parent × local.
  LazyMatrix(const LazyMatrix& parent, const RectLayout& layout, const Rect& parentRect)
      : parent_(&parent), layout_(&layout), parentRect_(&parentRect) {}
  // An object's without a layout: its own world matrix.
  explicit LazyMatrix(const Object& object) : object_(&object) {}
  LazyMatrix(const LazyMatrix&) = delete;
  LazyMatrix& operator=(const LazyMatrix&) = delete;

  const glm::mat4& Get() const {
    if (!known_) {
      value_ =
          layout_ ? parent_->Get() * layout_->LocalMatrixIn(*parentRect_) : object_->WorldMatrix();
      known_ = true;
    }
    return value_;
  }

 private:
  const LazyMatrix* parent_ = nullptr;
  const RectLayout* layout_ = nullptr;
  const Rect* parentRect_ = nullptr;
  const Object* object_ = nullptr;
  mutable glm::mat4 value_{1.0f};
  mutable bool known_ = false;
};

// Visits `object` and its children in drawing order with the geometry of the space they are
// laid out in: rectangles computed once per object on the way down, matrices when needed.
void Walk(const Object& object, const Rect& parentRect, const LazyMatrix& parentToWorld,
          int sortingOrder, bool events, CanvasWalk& walk) {
  if (!object.ActiveSelf()) return;  // the walk only goes down through active parents
  // One look at each component.
  const RectLayout* layout = nullptr;
  const Canvas* canvas = nullptr;
  std::vector<Graphic*>& graphics = walk.graphics;
  graphics.clear();
  for (const auto& c : object.Components()) {
    if (!c->IsAlive()) continue;
    switch (RoleOf(*c)) {
      case UiRole::Layout:
        if (!layout) layout = static_cast<const RectLayout*>(c.get());
        break;
      case UiRole::Canvas:
        if (!canvas) canvas = static_cast<const Canvas*>(c.get());
        break;
      case UiRole::Graphic:
        graphics.push_back(static_cast<Graphic*>(c.get()));
        break;
      case UiRole::Other:
        break;
    }
  }
  if (canvas && canvas != walk.root) {
    if (!canvas->IsActiveAndEnabled()) return;  // a disabled canvas draws nothing below it
    if (canvas->overrideSorting) sortingOrder = canvas->sortingOrder;
    events = events && canvas->receivesEvents;
  }

  Rect rect;
  glm::mat4 rootToWorld;
  if (canvas == walk.root) {
    walk.root->OwnSpace(rect, rootToWorld);
  } else if (layout) {
    rect = layout->RectIn(parentRect);
  } else {
    rect = Rect{};
  }
  const LazyMatrix toWorld = canvas == walk.root ? LazyMatrix(rootToWorld)
                             : layout            ? LazyMatrix(parentToWorld, *layout, parentRect)
                                                 : LazyMatrix(object);

  // The graphics are done with before the children reuse the list.
  if (!graphics.empty()) {
    bool solved = false, under = false;
    for (Graphic* graphic : graphics) {
      if (!graphic->Enabled()) continue;  // its object is active: the walk came down to it
      const int depth = walk.depth++;
      if (!events || !graphic->raycastTarget || !layout) continue;
      if (!solved) {
        Vec2 local;
        under = ScreenPointToLocalPoint(toWorld.Get(), walk.point, walk.camera, local) &&
                RectContains(rect, local);
        solved = true;
      }
      if (!under) continue;
      RaycastResult hit;
      hit.gameObject = Ref<Object>(const_cast<Object*>(&object));
      hit.graphic = graphic;
      hit.canvas = walk.root;
      hit.sortingOrder = sortingOrder;
      hit.depth = depth;
      hit.screenPosition = walk.point;
      if (walk.camera) {
        hit.distance = walk.camera->WorldToScreenPoint(Vec3(toWorld.Get()[3])).z;
        if (hit.distance < 0) continue;  // behind the camera
      }
      walk.out.push_back(std::move(hit));
    }
  }
  for (const auto& child : object.Children())
    Walk(*child, rect, toWorld, sortingOrder, events, walk);
}

// The canvases to search, the registry's when there is one, latest created first: of two
// canvases that nothing else orders, the later one is drawn on top, and the stable sort of
// the hits keeps that order.
template <class Fn>
void ForEachLiveCanvas(const Engine& engine, Fn&& fn) {
  if (const auto* registry = engine.Service<UiRegistry>()) {
    const auto& canvases = registry->Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
      fn(**it);
    return;
  }
  const std::vector<Canvas*> canvases = engine.FindComponents<Canvas>();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if ((*it)->IsActiveAndEnabled()) fn(**it);
  }
}

}  // namespace

namespace {

// A stable sort that takes no memory (std::stable_sort asks the heap for a buffer on every
// call), for the short lists of hits under one point.
template <class It, class Less>
void StableSortShort(It first, It last, Less less) {
  for (It i = first; i != last; ++i) {
    for (It j = i; j != first && less(*j, *(j - 1)); --j)
      std::iter_swap(j, j - 1);
  }
}

}  // namespace

void EventSystem::RaycastAll(const Vec2& screenPoint, std::vector<RaycastResult>& out) const {
  out.clear();
  ForEachLiveCanvas(GetEngine(), [&](Canvas& canvas) {
    if (!canvas.IsRootCanvas()) return;
    const Camera* camera = canvas.EventCamera();
    // A world canvas without any camera cannot be seen.
    if (canvas.renderMode == RenderMode::WorldSpace && !camera) return;
    CanvasWalk walk{screenPoint, camera, &canvas, out, graphics_};
    const LazyMatrix unused(glm::mat4(1.0f));  // a root canvas sets its own space
    Walk(canvas.GetObject(), Rect{}, unused, canvas.sortingOrder, canvas.receivesEvents, walk);
  });
  auto overlay = [](const RaycastResult& r) { return r.canvas->EventCamera() == nullptr; };
  StableSortShort(out.begin(), out.end(), [&](const RaycastResult& a, const RaycastResult& b) {
    const bool ao = overlay(a), bo = overlay(b);
    if (ao != bo) return ao;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.canvas != b.canvas && a.distance != b.distance) return a.distance < b.distance;
    if (a.canvas != b.canvas) return false;
    return a.depth > b.depth;
  });
}

Object* EventSystem::RaycastTop(const Vec2& screenPoint) const {
  RaycastAll(screenPoint, hits_);
  return hits_.empty() ? nullptr : hits_.front().gameObject.Get();
}

// --- Pointer events ---

namespace {

// The nearest object at or above `object` with an active, enabled component implementing H.
template <class H>
Object* HandlerObject(Object* object) {
  for (Object* o = object; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
    }
  }
  return nullptr;
}

// Calls `call` on every active, enabled component of `object` implementing H, in order. The
// components are collected first: a handler may add, remove or deactivate others.
template <class H, class Fn>
bool Execute(Object* object, Fn&& call) {
  if (!object) return false;
  std::vector<Ref<Component>> targets;
  for (const auto& c : object->Components()) {
    if (c->IsAlive() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  }
  bool any = false;
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    call(*dynamic_cast<H*>(c));
    any = true;
  }
  return any;
}

}  // namespace

void EventSystem::Hover(Pointer& pointer) const {
  if (!pointer.hoverStale) return;
  pointer.hoverStale = false;
  PointerEventData& data = pointer.data;
  RaycastAll(data.position, hits_);
  data.pointerEnter = hits_.empty() ? Ref<Object>() : hits_.front().gameObject;
  data.pressEventCamera = hits_.empty() ? nullptr : hits_.front().canvas->EventCamera();
}

void EventSystem::ProcessPointer(const PointerState& state) {
  Pointer& pointer = pointers_[state.pointerId];
  PointerEventData& data = pointer.data;
  const bool press = state.pressed && !pointer.pressed;
  const bool release = !state.pressed && pointer.pressed;
  // A press tells a pointer that hovered over the UI at its previous report from a new one.
  if (press && !pointer.seen) Hover(pointer);
  const bool known = pointer.seen || pointer.pressed || data.pointerEnter;
  data.pointerId = state.pointerId;
  data.button = state.button;
  data.delta = known ? state.position - data.position : Vec2(0);
  data.position = state.position;
  pointer.hoverStale = true;
  pointer.seen = true;

  if (press) {
    pointer.pressed = true;
    Hover(pointer);
    Press(pointer);
  } else if (state.pressed) {
    DragStep(pointer);
  } else if (release) {
    pointer.pressed = false;
    Hover(pointer);
    Release(pointer);
  }
}

void EventSystem::Press(Pointer& pointer) {
  PointerEventData& data = pointer.data;
  data.pressPosition = data.position;
  data.dragging = false;
  data.used = false;
  Object* over = data.pointerEnter.Get();

  // Pressing anywhere but the selected element lets go of the selection.
  Object* selectable = HandlerObject<Selectable>(over);
  if (selectable != selected_.Get()) SetSelectedGameObject(nullptr);

  Object* down = HandlerObject<PointerDownHandler>(over);
  Execute<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(data); });
  Object* press = down ? down : HandlerObject<PointerClickHandler>(over);
  data.pointerPress = Ref<Object>(press);
  data.pointerDrag = Ref<Object>(HandlerObject<DragHandler>(over));
}

void EventSystem::DragStep(Pointer& pointer) {
  PointerEventData& data = pointer.data;
  Object* drag = data.pointerDrag.Get();
  if (!drag) return;
  if (!data.dragging) {
    const Vec2 moved = data.position - data.pressPosition;
    const float threshold = static_cast<float>(pixelDragThreshold);
    if (glm::dot(moved, moved) < threshold * threshold) return;
    data.dragging = true;
    Hover(pointer);
    Execute<BeginDragHandler>(HandlerObject<BeginDragHandler>(drag),
                              [&](BeginDragHandler& h) { h.OnBeginDrag(data); });
    // A drag that has begun is not a click.
    data.pointerPress.Reset();
  }
  if (data.delta != Vec2(0)) {
    Hover(pointer);
    Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(data); });
  }
}

void EventSystem::Release(Pointer& pointer, bool mayClick) {
  PointerEventData& data = pointer.data;
  Object* press = data.pointerPress.Get();
  Object* over = data.pointerEnter.Get();
  Object* up = press ? press : HandlerObject<PointerUpHandler>(over);
  Execute<PointerUpHandler>(up, [&](PointerUpHandler& h) { h.OnPointerUp(data); });
  if (mayClick && press && HandlerObject<PointerClickHandler>(over) == press) {
    Execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(data); });
  }
  if (data.dragging) {
    if (Object* drag = data.pointerDrag.Get()) {
      Execute<EndDragHandler>(HandlerObject<EndDragHandler>(drag),
                              [&](EndDragHandler& h) { h.OnEndDrag(data); });
    }
  }
  data.dragging = false;
  data.pointerPress.Reset();
  data.pointerDrag.Reset();
}

void EventSystem::EndPointers() {
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    Pointer& pointer = it->second;
    if (!pointer.seen) {
      if (pointer.pressed) {
        pointer.pressed = false;
        Hover(pointer);
        Release(pointer, false);
      }
      it = pointers_.erase(it);
      continue;
    }
    pointer.seen = false;
    ++it;
  }
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return false;
  Hover(it->second);
  return static_cast<bool>(it->second.data.pointerEnter);
}

// --- Navigation ---

void EventSystem::Move(MoveDirection direction) {
  Object* selected = selected_.Get();
  if (!selected || !selected->ActiveInHierarchy()) return;
  Selectable* from = selected->GetComponent<Selectable>();
  if (!from || from->OnMove(direction)) return;
  if (Selectable* next = from->FindSelectable(direction)) SetSelectedGameObject(&next->GetObject());
}

void EventSystem::Submit() {
  Object* selected = selected_.Get();
  if (!selected || !selected->ActiveInHierarchy()) return;
  Execute<SubmitHandler>(selected, [](SubmitHandler& h) { h.OnSubmit(); });
}

}  // namespace platform
