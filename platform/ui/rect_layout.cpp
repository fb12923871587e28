#include "platform/ui/rect_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_roles.h"

DH_COMPONENT(platform::RectLayout, platform::Component, anchorMin, anchorMax, pivot,
             anchoredPosition, sizeDelta)

namespace platform {

namespace {

// The root canvas on `object` itself, if any: it sets its own geometry.
Canvas* OwnRootCanvas(const Object& object) {
  Canvas* canvas = PartsOf(object).canvas;
  return canvas && canvas->IsRootCanvas() ? canvas : nullptr;
}

// The layouts whose geometry decides `layout`'s, from `layout` itself up to the last one
// below the space they are laid out in, and that space: a root canvas's own rectangle and
// matrix, or an empty rectangle at the transform of the first ancestor that is neither (the
// identity without one). Each layout's rectangle and matrix follow from its parent's, so a
// chain is worked out once from the top rather than from the root again at every level.
class LayoutChain {
 public:
  explicit LayoutChain(const RectLayout& layout) {
    const Object* object = &layout.GetObject();
    links_[count_++] = &layout;
    for (const Object* parent = object->Parent(); parent; parent = parent->Parent()) {
      const UiParts parts = PartsOf(*parent);
      if (parts.canvas && parts.canvas->IsRootCanvas()) {
        canvas_ = parts.canvas;
        return;
      }
      if (!parts.layout) {
        above_ = parent;
        return;
      }
      if (count_ == kInline) {  // deeper than any real layout: walked again from here
        deep_ = parts.layout;
        return;
      }
      links_[count_++] = parts.layout;
    }
  }

  // The rectangle of the chain's first layout.
  [[nodiscard]] Rect GetRect() const {
    Rect rect = TopRect();
    for (std::size_t i = count_; i-- > 0;)
      rect = links_[i]->RectIn(rect);
    return rect;
  }

  // The rectangle and local-to-world matrix of the chain's first layout.
  void Space(Rect& rect, glm::mat4& toWorld) const {
    TopSpace(rect, toWorld);
    for (std::size_t i = count_; i-- > 0;) {
      toWorld = toWorld * links_[i]->LocalMatrixIn(rect);
      rect = links_[i]->RectIn(rect);
    }
  }

 private:
  static constexpr std::size_t kInline = 32;

  [[nodiscard]] Rect TopRect() const {
    if (canvas_) return canvas_->OwnRect();
    if (deep_) return deep_->GetRect();
    return Rect{};
  }
  void TopSpace(Rect& rect, glm::mat4& toWorld) const {
    if (canvas_) {
      canvas_->OwnSpace(rect, toWorld);
    } else if (deep_) {
      rect = deep_->GetRect();
      toWorld = deep_->LocalToWorld();
    } else {
      rect = Rect{};
      toWorld = above_ ? above_->WorldMatrix() : glm::mat4(1.0f);
    }
  }

  const RectLayout* links_[kInline] = {};
  std::size_t count_ = 0;
  const Canvas* canvas_ = nullptr;
  const Object* above_ = nullptr;
  const RectLayout* deep_ = nullptr;
};

Rect ParentRectOf(const Object& object) {
  const Object* parent = object.Parent();
  if (!parent) return Rect{};
  if (Canvas* canvas = OwnRootCanvas(*parent)) return canvas->OwnRect();
  if (const RectLayout* layout = PartsOf(*parent).layout) return layout->GetRect();
  return Rect{};
}

Vec2 SizeIn(const RectLayout& layout, const Rect& parent) {
  const Vec2 parentSize(parent.width, parent.height);
  return (layout.anchorMax - layout.anchorMin) * parentSize + layout.sizeDelta;
}

// The pivot's place in the parent's local space.
Vec2 PivotIn(const RectLayout& layout, const Rect& parent) {
  const Vec2 origin(parent.x, parent.y);
  const Vec2 parentSize(parent.width, parent.height);
  const Vec2 areaMin = origin + layout.anchorMin * parentSize;
  const Vec2 areaMax = origin + layout.anchorMax * parentSize;
  return areaMin + (areaMax - areaMin) * layout.pivot + layout.anchoredPosition;
}

}  // namespace

RectLayout::~RectLayout() = default;

Rect RectLayout::ParentRect() const {
  return ParentRectOf(GetObject());
}

Rect RectLayout::RectIn(const Rect& parentRect) const {
  const Vec2 size = SizeIn(*this, parentRect);
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::mat4 RectLayout::LocalMatrixIn(const Rect& parentRect) const {
  // Translate * rotate * scale, written out: the rotation's columns scaled, then the pivot.
  const Object& object = GetObject();
  const Quat& rotation = object.LocalRotation();
  const Vec3& scale = object.LocalScale();
  glm::mat4 local(1.0f);  // what the unrotated, unscaled layout of most UI gives exactly
  if (rotation != Quat(1, 0, 0, 0) || scale != Vec3(1)) {
    local = glm::mat4_cast(rotation);
    local[0] *= scale.x;
    local[1] *= scale.y;
    local[2] *= scale.z;
  }
  local[3] = glm::vec4(PivotIn(*this, parentRect), 0, 1);
  return local;
}

Rect RectLayout::GetRect() const {
  if (Canvas* canvas = OwnRootCanvas(GetObject())) return canvas->OwnRect();
  return LayoutChain(*this).GetRect();
}

Vec2 RectLayout::Size() const {
  const Rect r = GetRect();
  return {r.width, r.height};
}

void RectLayout::SetSize(Vec2 size) {
  const Rect parent = ParentRect();
  sizeDelta = size - (anchorMax - anchorMin) * Vec2(parent.width, parent.height);
}

glm::mat4 RectLayout::LocalToWorld() const {
  if (Canvas* canvas = OwnRootCanvas(GetObject())) return canvas->LocalToWorld();
  Rect rect;
  glm::mat4 toWorld;
  LayoutChain(*this).Space(rect, toWorld);
  return toWorld;
}

Vec3 RectLayout::WorldPosition() const {
  return Vec3(LocalToWorld() * glm::vec4(0, 0, 0, 1));
}

std::array<Vec3, 4> RectLayout::WorldCorners() const {
  Rect r;
  glm::mat4 m;
  if (Canvas* canvas = OwnRootCanvas(GetObject())) {
    canvas->OwnSpace(r, m);
  } else {
    LayoutChain(*this).Space(r, m);
  }
  auto at = [&](float x, float y) { return Vec3(m * glm::vec4(x, y, 0, 1)); };
  return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
          at(r.x + r.width, r.y)};
}

Canvas* RectLayout::GetCanvas() const {
  for (const Object* o = &GetObject(); o; o = o->Parent()) {
    if (Canvas* canvas = PartsOf(*o).canvas) return canvas;
  }
  return nullptr;
}

Canvas* RectLayout::RootCanvas() const {
  Canvas* canvas = GetCanvas();
  return canvas ? canvas->RootCanvas() : nullptr;
}

Rect RectLayout::ScreenRect() const {
  const Canvas* canvas = RootCanvas();
  const Camera* camera = canvas ? canvas->EventCamera() : Camera::Main(GetEngine());
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (const Vec3& corner : WorldCorners()) {
    const Vec2 p = WorldToScreenPoint(camera, corner);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return Rect{minX, minY, maxX - minX, maxY - minY};
}

Vec2 WorldToScreenPoint(const Camera* camera, const Vec3& world) {
  if (!camera) return {world.x, world.y};
  const Vec3 p = camera->WorldToScreenPoint(world);
  return {p.x, p.y};
}

bool ScreenPointToLocalPointInRectangle(const RectLayout& rect, const Vec2& screenPoint,
                                        const Camera* camera, Vec2& localPoint) {
  return ScreenPointToLocalPoint(rect.LocalToWorld(), screenPoint, camera, localPoint);
}

bool ScreenPointToLocalPoint(const glm::mat4& toWorld, const Vec2& screenPoint,
                             const Camera* camera, Vec2& localPoint) {
  Ray ray;
  if (camera) {
    ray = camera->ScreenPointToRay(screenPoint);
  } else {
    ray.origin = Vec3(screenPoint, -100.0f);
    ray.direction = Vec3(0, 0, 1);
  }
  // The rectangle's plane is spanned by the local x and y axes from the local origin; the
  // hit point is solved in that basis (a 2 x 2 system), so a flattened z scale does no harm.
  const Vec3 origin(toWorld[3]);
  const Vec3 axisX(toWorld[0]);
  const Vec3 axisY(toWorld[1]);
  const Vec3 normal = glm::cross(axisX, axisY);
  const float facing = glm::dot(normal, ray.direction);
  if (!std::isfinite(facing) || facing == 0.0f) return false;
  const float t = glm::dot(origin - ray.origin, normal) / facing;
  const Vec3 d = ray.origin + ray.direction * t - origin;
  const float xx = glm::dot(axisX, axisX), xy = glm::dot(axisX, axisY), yy = glm::dot(axisY, axisY);
  const float det = xx * yy - xy * xy;
  if (!std::isfinite(det) || det == 0.0f) return false;
  const float dx = glm::dot(d, axisX), dy = glm::dot(d, axisY);
  const Vec2 local((dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det);
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  localPoint = local;
  return true;
}

bool RectangleContainsScreenPoint(const RectLayout& rect, const Vec2& screenPoint,
                                  const Camera* camera) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  return RectContains(rect.GetRect(), local);
}

}  // namespace platform
