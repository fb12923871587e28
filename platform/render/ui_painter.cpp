/*
 * Builds the UI's triangles for one frame, back to front. Paint sorts the root canvases and walks
 * each object tree; PaintTree sets the clip and records tints, and PaintGraphic makes a shape in
 * canvas units, maps it to screen pixels and clips it. Canvases that override sorting are put
 * aside in deferred_ and walked after their root. Hovering is found while drawing and kept for the
 * next frame, because tints are needed before the topmost graphic is known. Scratch lists are
 * members, so their memory is reused.
 */
#include "platform/render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/engine.h"
#include "platform/input/input_system.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace platform {

// How one canvas's local coordinates reach the screen.
struct UiPainter::Placement {
  const Camera* camera = nullptr;  // null: "world" is the screen (an overlay)

  // The screen position of a world point; false when it is behind the camera.
  bool ToScreen(const Vec3& world, Vec2& out) const {
    if (!camera) {
      out = Vec2(world);
      return true;
    }
    const Vec3 s = camera->WorldToScreenPoint(world);
    // Points at less than half the near plane's distance are refused as well: with a near plane of
    // 0.3, the limit is 0.15.
    if (s.z <= camera->nearClipPlane * 0.5f) return false;
    out = Vec2(s);
    return true;
  }
};

namespace {

Vec4 Rgba(const Color& c) {
  return Vec4(c.r, c.g, c.b, c.a);
}

// Relies on anchors being numbered in rows of three from the top left, and on the order of both
// alignment enums: 5 gives 5 % 3 = 2, Right, and 5 / 3 = 1, Middle.
void Alignment(TextAnchor anchor, TextStyle& style) {
  const int a = static_cast<int>(anchor);
  style.align = static_cast<TextAlign>(a % 3);
  style.verticalAlign = static_cast<TextVerticalAlign>(a / 3);
}

// The rectangle a Filled image shows, as a list of local polygons (triangles).
void FilledTriangles(const Rect& r, const Image* image, std::vector<Vec2>& tris) {
  const float fill = image ? image->FillAmount() : 1.0f;
  tris.clear();
  // Corners go in the a b c, a c d order that Clip expects of quads.
  auto quad = [&](float x0, float y0, float x1, float y1) {
    tris.insert(tris.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
  };
  if (fill <= 0) return;
  if (!image || image->type != ImageType::Filled) {
    quad(r.x, r.y, r.x + r.width, r.y + r.height);
    return;
  }
  switch (image->fillMethod) {
    case FillMethod::Horizontal: {
      // A width of 200 filled to 0.25 shows 50 units, at the right end when the origin is 1 and
      // otherwise at the left.
      const float w = r.width * fill;
      if (image->fillOrigin == 1) {
        quad(r.x + r.width - w, r.y, r.x + r.width, r.y + r.height);
      } else {
        quad(r.x, r.y, r.x + w, r.y + r.height);
      }
      return;
    }
    case FillMethod::Vertical: {
      const float h = r.height * fill;
      if (image->fillOrigin == 1) {
        quad(r.x, r.y + r.height - h, r.x + r.width, r.y + r.height);
      } else {
        quad(r.x, r.y, r.x + r.width, r.y + h);
      }
      return;
    }
    default: {
      // A clockwise sweep from the top, out to the rectangle's edge.
      const Vec2 c(r.x + r.width / 2, r.y + r.height / 2);
      const Vec2 half(r.width / 2, r.height / 2);
      // Angle 0 points up and grows clockwise. The ray stops at whichever side it meets first:
      // with halves of 100 and 50, 45 degrees reaches the top after 70.7 units, at (50, 50) from
      // the centre. The 1e30 stands in for a side the ray runs along, avoiding a division by
      // nearly zero.
      auto edge = [&](float angle) {
        const Vec2 d(std::sin(angle), std::cos(angle));
        const float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
        const float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
      };
      constexpr int kSegments = 48;
      const float sweep = 2 * std::numbers::pi_v<float> * fill;
      // The segment count follows the fill, so steps stay about as fine: 0.25 takes 12 segments,
      // and a sliver of 0.01 still gets one.
      const int n = std::max(1, static_cast<int>(std::ceil(kSegments * fill)));
      for (int i = 0; i < n; ++i) {
        const float a0 = sweep * static_cast<float>(i) / n;
        const float a1 = sweep * static_cast<float>(i + 1) / n;
        // The later angle comes first, which gives these triangles the same winding as the quads.
        tris.insert(tris.end(), {c, edge(a1), edge(a0)});
      }
      return;
    }
  }
}

// A stable insertion sort: the lists are a handful of canvases, and std::stable_sort would
// take memory each frame.
template <class T, class Less>
void SortInPlace(std::vector<T>& items, Less less) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    // Swapping only on a strict "less" keeps equal items in their given order.
    for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j)
      std::swap(items[j], items[j - 1]);
  }
}

}  // namespace

// Lightening mixes towards white, so a channel of 0.5 becomes 0.61 when highlighted; pressing
// scales it to 0.35. Alpha is kept except for Disabled, which halves it.
Vec4 UiPainter::Tint(const Vec4& color, State state) {
  switch (state) {
    case State::Normal:
      return color;
    case State::Highlighted:
      return Vec4(glm::mix(Vec3(color), Vec3(1), 0.22f), color.w);
    case State::Selected:
      return Vec4(glm::mix(Vec3(color), Vec3(1), 0.12f), color.w);
    case State::Pressed:
      return Vec4(Vec3(color) * 0.7f, color.w);
    case State::Disabled:
      return Vec4(Vec3(color) * 0.78f, color.w * 0.5f);
  }
  return color;
}

// The first match wins: disabled, pressed, highlighted, then selected. Walking up from the hovered
// object lets a label inside a button count as the button. hovered_ still holds the previous
// frame's result here.
UiPainter::State UiPainter::StateOf(const Selectable& s) const {
  if (!s.IsInteractable()) return State::Disabled;
  bool over = false;
  for (const Object* o = hovered_.Get(); o; o = o->Parent()) {
    if (o == &s.GetObject()) {
      over = true;
      break;
    }
  }
  if (over && mouseDown_) return State::Pressed;
  if (over) return State::Highlighted;
  if (selected_ == &s.GetObject()) return State::Selected;
  return State::Normal;
}

void UiPainter::Paint(const Engine& engine, const std::vector<const Canvas*>& canvases,
                      const EventSystem* events, std::vector<Vertex2D>& out) {
  selected_ = events ? events->CurrentSelectedGameObject() : nullptr;
  mouseDown_ = false;
  // Far off any screen, so nothing is hovered when the engine has no input system.
  mouse_ = Vec2(-1e9f);
  if (const auto* input = engine.Service<InputSystem>()) {
    mouse_ = input->GetMouse().Position().ReadVector2();
    mouseDown_ = input->GetMouse().LeftButton().IsPressed();
  }
  hoveredNext_ = nullptr;
  // Sorted as a copy, since the caller's list is const.
  order_.assign(canvases.begin(), canvases.end());
  SortInPlace(order_, [](const Canvas* a, const Canvas* b) {
    // A canvas with no event camera counts as an overlay here, matching its placement below, where
    // a null camera means screen coordinates.
    const bool ao = a->EffectiveRenderMode() == RenderMode::ScreenSpaceOverlay || !a->EventCamera();
    const bool bo = b->EffectiveRenderMode() == RenderMode::ScreenSpaceOverlay || !b->EventCamera();
    if (ao != bo) return bo;  // overlays last
    return a->sortingOrder < b->sortingOrder;
  });
  // Cleared once a frame rather than per canvas, so a tint recorded in one tree still reaches a
  // graphic painted later in another.
  tints_.clear();
  for (const Canvas* canvas : order_) {
    deferred_.clear();
    Placement place;
    place.camera = canvas->EffectiveRenderMode() == RenderMode::ScreenSpaceOverlay
                       ? nullptr
                       : canvas->EventCamera();
    receivesEvents_ = canvas->receivesEvents;
    PaintTree(canvas->GetObject(), place, true, out);
    // Nested canvases that sort themselves (opened lists) go over their root's content.
    SortInPlace(deferred_,
                [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // Indexed because PaintTree may append to deferred_ as it runs, which could invalidate
    // iterators; canvases found that way are painted in turn. Passing true for `root` matters:
    // otherwise each canvas would only defer itself again and the loop would not end. No clip is
    // active at this point, so an opened list is not cut by the scroll view around it.
    for (std::size_t i = 0; i < deferred_.size(); ++i)
      PaintTree(deferred_[i]->GetObject(), place, true, out);
  }
  // Replaced only after all drawing, so every StateOf call in a frame sees the same hovered
  // object.
  hovered_ = Ref<const Object>(hoveredNext_);
}

void UiPainter::PaintTree(const Object& object, const Placement& place, bool root,
                          std::vector<Vertex2D>& out) {
  // Returning here hides the whole subtree, not just this object.
  if (!object.ActiveSelf()) return;
  if (!root) {
    if (const auto* nested = object.GetComponent<Canvas>();
        nested && nested->Enabled() && nested->overrideSorting) {
      deferred_.push_back(nested);
      return;
    }
  }
  // A scroll view shows its content only inside its viewport (its own rectangle when it
  // names none); on screen canvases the viewport's subtree is cut to it.
  const bool wasClipping = clipping_;
  const Rect oldClip = clip_;
  if (const RectLayout* own = object.GetComponent<RectLayout>(); own && !place.camera) {
    const ScrollRect* parentScroll =
        object.Parent() ? object.Parent()->GetComponent<ScrollRect>() : nullptr;
    const ScrollRect* ownScroll = object.GetComponent<ScrollRect>();
    if ((parentScroll && parentScroll->Enabled() && parentScroll->viewport.Get() == own) ||
        (ownScroll && ownScroll->Enabled() && !ownScroll->viewport)) {
      const Rect view = own->ScreenRect();
      if (clipping_) {
        const float x0 = std::max(clip_.x, view.x), y0 = std::max(clip_.y, view.y);
        const float x1 = std::min(clip_.x + clip_.width, view.x + view.width);
        const float y1 = std::min(clip_.y + clip_.height, view.y + view.height);
        // Nested viewports show only their overlap: x from 0 to 100 and from 80 to 150 leaves 80
        // to 100. Viewports that don't meet give a zero size, with which Clip drops everything.
        clip_ = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
      } else {
        clip_ = view;
      }
      clipping_ = true;
    }
  }
  // Tints are recorded before this object's graphics and children are painted, so a target graphic
  // on the object itself or below it is tinted in the same frame.
  for (const auto& owned : object.Components()) {
    const auto* s = dynamic_cast<const Selectable*>(owned.get());
    if (!s || !s->IsAlive()) continue;
    if (const Graphic* g = s->targetGraphic.Get()) tints_.push_back({g, StateOf(*s)});
  }
  for (const auto& owned : object.Components()) {
    const auto* g = dynamic_cast<const Graphic*>(owned.get());
    if (g && g->IsAlive() && g->Enabled()) PaintGraphic(*g, place, out);
  }
  // Children come after their parent's graphics and so are drawn over them.
  for (const auto& child : object.Children())
    PaintTree(*child, place, false, out);
  // Puts the parent's clip back, so siblings of a viewport are not cut to it.
  clipping_ = wasClipping;
  clip_ = oldClip;
}

// Works in place on vertices that must already be in screen pixels. Kept vertices are packed down
// from `first`; `keep` never passes the read position, because no shape yields more vertices than
// it had.
void UiPainter::Clip(std::vector<Vertex2D>& out, std::size_t first, bool quads) const {
  if (!clipping_) return;
  const float cx0 = clip_.x, cy0 = clip_.y, cx1 = clip_.x + clip_.width,
              cy1 = clip_.y + clip_.height;
  std::size_t keep = first;
  if (quads) {
    // Axis-aligned quads as two triangles a b c, a c d (a lower left, c upper right).
    for (std::size_t i = first; i + 6 <= out.size(); i += 6) {
      // Copies, not references: the writes below may overwrite these very slots.
      const Vertex2D a = out[i], c = out[i + 2];
      const float x0 = std::max(a.position.x, cx0), x1 = std::min(c.position.x, cx1);
      const float y0 = std::max(a.position.y, cy0), y1 = std::min(c.position.y, cy1);
      if (x1 <= x0 || y1 <= y0) continue;
      // Texture coordinates move in step with the cut edge: for a quad from x 0 to 10, cutting at
      // 4 takes the u that lies 0.4 of the way across.
      const auto u = [&](float x) {
        const float w = c.position.x - a.position.x;
        return w != 0 ? a.uv.x + (c.uv.x - a.uv.x) * (x - a.position.x) / w : a.uv.x;
      };
      const auto v = [&](float y) {
        const float h = c.position.y - a.position.y;
        return h != 0 ? a.uv.y + (c.uv.y - a.uv.y) * (y - a.position.y) / h : a.uv.y;
      };
      const Vertex2D na{{x0, y0}, {u(x0), v(y0)}, a.color};
      const Vertex2D nb{{x1, y0}, {u(x1), v(y0)}, a.color};
      const Vertex2D nc{{x1, y1}, {u(x1), v(y1)}, a.color};
      const Vertex2D nd{{x0, y1}, {u(x0), v(y1)}, a.color};
      const Vertex2D quad[6] = {na, nb, nc, na, nc, nd};
      for (const Vertex2D& q : quad)
        out[keep++] = q;
    }
  } else {
    // Other shapes keep the triangles that reach into the clip.
    for (std::size_t i = first; i + 3 <= out.size(); i += 3) {
      // The test uses the triangle's bounding box, and one that merely touches the clip's edge
      // counts as outside.
      Vec2 lo = out[i].position, hi = out[i].position;
      for (std::size_t k = 1; k < 3; ++k) {
        lo = glm::min(lo, out[i + k].position);
        hi = glm::max(hi, out[i + k].position);
      }
      if (hi.x <= cx0 || lo.x >= cx1 || hi.y <= cy0 || lo.y >= cy1) continue;
      for (std::size_t k = 0; k < 3; ++k)
        out[keep++] = out[i + k];
    }
  }
  out.resize(keep);
}

void UiPainter::PaintGraphic(const Graphic& graphic, const Placement& place,
                             std::vector<Vertex2D>& out) {
  const RectLayout* layout = graphic.GetRectLayout();
  if (!layout) return;
  const Rect r = layout->GetRect();
  const glm::mat4 toWorld = layout->LocalToWorld();
  Vec4 colour = Rgba(graphic.color);
  // Tints add up: a graphic targeted by two selectables gets both, in the order they were
  // recorded.
  for (const TintEntry& t : tints_) {
    if (t.graphic == &graphic) colour = Tint(colour, t.state);
  }
  // Converts the vertices from `first` on; resizing back to `first` removes this graphic's and
  // leaves earlier ones alone.
  auto map = [&](std::size_t first) {
    // Local canvas units to screen pixels; a shape partly behind the camera is dropped.
    for (std::size_t i = first; i < out.size(); ++i) {
      Vec2 s;
      if (!place.ToScreen(Vec3(toWorld * glm::vec4(out[i].position, 0, 1)), s)) {
        out.resize(first);
        return;
      }
      out[i].position = s;
    }
  };
  // Later graphics are drawn over earlier ones: the last hit is the topmost.
  if (receivesEvents_ && graphic.raycastTarget) {
    Vec2 corner;
    const bool inFront = place.ToScreen(Vec3(toWorld * glm::vec4(r.x, r.y, 0, 1)), corner);
    Vec2 lo = corner, hi = corner;
    for (const Vec2 c : {Vec2(r.x + r.width, r.y), Vec2(r.x, r.y + r.height),
                         Vec2(r.x + r.width, r.y + r.height)}) {
      Vec2 p;
      if (!place.ToScreen(Vec3(toWorld * glm::vec4(c, 0, 1)), p)) break;
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // The box around the projected corners is tested, with its upper edges left out so that two
    // adjoining graphics don't both claim the shared edge.
    if (inFront && mouse_.x >= lo.x && mouse_.x < hi.x && mouse_.y >= lo.y && mouse_.y < hi.y)
      hoveredNext_ = &graphic.GetObject();
  }
  // Comes after the hit test, so a fully transparent raycast target still catches the mouse.
  if (colour.w <= 0) return;

  if (const auto* text = dynamic_cast<const TextWidget*>(&graphic)) {
    if (text->text.empty()) return;
    // Lay out at the size it shows on screen, so glyphs are baked sharp.
    const Vec2 centre(r.x + r.width / 2, r.y + r.height / 2);
    Vec2 a, b;
    float scale = 1;
    // Projecting the centre and a point one unit to its right gives the pixels per canvas unit.
    // The clamp keeps the later division away from zero and limits the size of baked glyphs.
    if (place.ToScreen(Vec3(toWorld * glm::vec4(centre, 0, 1)), a) &&
        place.ToScreen(Vec3(toWorld * glm::vec4(centre + Vec2(1, 0), 0, 1)), b))
      scale = std::clamp(glm::distance(a, b), 0.05f, 20.0f);
    TextStyle style;
    style.color = Color{colour.x, colour.y, colour.z, colour.w};
    style.size = text->fontSize * scale;
    Alignment(text->alignment, style);
    const auto* plain = dynamic_cast<const Text*>(text);
    style.rich = !plain || plain->supportRichText;
    const std::size_t first = out.size();
    // At a scale of 1.5, a font size of 24 is laid out at 36 pixels in a box 1.5 times as large.
    // Dividing the vertices by the scale then returns them to canvas units, which map expects.
    text_.Paint(text->text, Rect{r.x * scale, r.y * scale, r.width * scale, r.height * scale},
                style, out);
    for (std::size_t i = first; i < out.size(); ++i)
      out[i].position /= scale;
    map(first);
    Clip(out, first, true);
    return;
  }
  // A graphic that is not an Image passes null here and gets its full rectangle.
  FilledTriangles(r, dynamic_cast<const Image*>(&graphic), shape_);
  const std::size_t first = out.size();
  const Vec2 uv(FontAtlas::SolidU(), FontAtlas::SolidV());
  for (const Vec2& p : shape_)
    out.push_back({p, uv, colour});
  map(first);
  const auto* image = dynamic_cast<const Image*>(&graphic);
  // Must agree with the default case of FilledTriangles: sweep triangles don't come in pairs
  // forming a rectangle, so Clip has to treat them one by one.
  const bool radial = image && image->type == ImageType::Filled &&
                      image->fillMethod != FillMethod::Horizontal &&
                      image->fillMethod != FillMethod::Vertical;
  Clip(out, first, !radial);
}

}  // namespace platform
