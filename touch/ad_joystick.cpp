/*
 * Turns touches into a stick direction of length at most 1, moves the handle to match and sends
 * the value to the input control. Update picks the first touch that lies on the stick and is not
 * over foreign UI, then passes it to OnDrag or OnPointerUp; LateUpdate sends the resulting input.
 * Start must have run first, since it finds the canvas and centres the pivots that the geometry
 * relies on. Rectangles, radius and scale come from Measure, which keeps them for the length of a
 * frame.
 */
#include "touch/ad_joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_layout.h"
#include "touch/touch_hits.h"

DH_ENUM(AxisOptions, Both, Horizontal, Vertical)
DH_COMPONENT(AdJoystick, platform::OnScreenControl, handleRange, deadZone, axisOptions, snapX,
             snapY, background, handle, (HandleRange, HandleRange, SetHandleRange),
             (DeadZone, DeadZone, SetDeadZone), (AxisOptions, GetAxisOptions, SetAxisOptions),
             (SnapX, SnapX, SetSnapX), (SnapY, SnapY, SetSnapY), (Horizontal, Horizontal),
             (Vertical, Vertical), (Direction, Direction), OnPointerUp)

namespace {

// Vectors no longer than this are treated as having no direction, which avoids dividing by a
// length near zero.
constexpr float kMinMagnitude = 0.00001f;
constexpr float kRadiansToDegrees = 57.29578f;

// A null object gives false, so a hit whose object is gone counts as foreign.
bool IsSelfOrBelow(const platform::Object* object, const platform::Object& root) {
  for (const platform::Object* o = object; o; o = o->Parent()) {
    if (o == &root) return true;
  }
  return false;
}

}  // namespace

void AdJoystick::SetHandleRange(float value) {
  handleRange = std::fabs(value);
}

void AdJoystick::SetDeadZone(float value) {
  deadZone = std::fabs(value);
}

void AdJoystick::Awake() {
  rt = GetComponent<platform::RectLayout>();
}

void AdJoystick::Start() {
  // Both fields are also registered directly, so a negative value can arrive without passing
  // through the setters.
  handleRange = std::fabs(handleRange);
  deadZone = std::fabs(deadZone);
  baseRect = GetComponent<platform::RectLayout>();
  canvas.Reset();
  // Takes the nearest canvas, starting with the stick's own object.
  for (platform::Object* o = &GetObject(); o; o = o->Parent()) {
    if (auto* c = o->GetComponent<platform::Canvas>()) {
      canvas = c;
      break;
    }
  }
  // The stick carries on without a canvas: Measure then uses a scale of 1 and OnDrag no camera.
  if (!canvas) platform::Log::Error("The Joystick is not placed inside a canvas", &GetObject());
  const platform::Vec2 centre(0.5f, 0.5f);
  // With a central pivot, the background's world position is its centre, which Measure takes as
  // the stick's origin.
  if (platform::RectLayout* b = background.Get()) b->pivot = centre;
  if (platform::RectLayout* h = handle.Get()) {
    // Central anchors and pivot make anchoredPosition an offset from the middle, as OnDrag writes
    // it.
    h->anchorMin = centre;
    h->anchorMax = centre;
    h->pivot = centre;
    h->anchoredPosition = platform::Vec2(0);
  }
}

// Returns a pointer to the touchscreen's own list, or null when no input system is registered.
const std::vector<platform::Touch>* AdJoystick::Touches() const {
  const auto* system = GetEngine().Service<platform::InputSystem>();
  return system ? &system->GetTouchscreen().Touches() : nullptr;
}

bool AdJoystick::HasForeignHit(platform::Vec2 position) {
  const auto& hits = TouchHits::Find(GetEngine(), position, rayResult);
  return std::any_of(hits.begin(), hits.end(), [&](const platform::RaycastResult& hit) {
    return !IsSelfOrBelow(hit.gameObject.Get(), GetObject());
  });
}

const AdJoystick::Geometry& AdJoystick::Measure() {
  const std::uint64_t frame = GetEngine().GetTime().frameCount;
  // Several calls in one frame share a result, so a layout change made after the first is seen in
  // the next frame. Frame 0 is always measured anew, so an entry still marked 0 is not mistaken
  // for a current one.
  if (frame != 0 && geometry_.frame == frame) return geometry_;
  geometry_.frame = frame;
  const platform::RectLayout* own = rt.Get();
  geometry_.own = own != nullptr;
  if (own) {
    geometry_.ownToWorld = own->LocalToWorld();
    geometry_.ownRect = own->GetRect();
  }
  const platform::RectLayout* b = background.Get();
  // Half the size in canvas units; OnDrag multiplies it by scale to get screen pixels.
  geometry_.radius = b ? b->Size() * 0.5f : platform::Vec2(0);
  geometry_.backgroundCentre =
      b ? b->WorldPosition() : (own ? own->WorldPosition() : platform::Vec3(0));
  const platform::Canvas* c = canvas.Get();
  geometry_.scale = c ? c->ScaleFactor() : 1.0f;
  return geometry_;
}

bool AdJoystick::Contains(platform::Vec2 position) {
  // The own rectangle's test without a camera.
  const Geometry& g = Measure();
  platform::Vec2 local;
  return g.own && platform::ScreenPointToLocalPoint(g.ownToWorld, position, nullptr, local) &&
         platform::RectContains(g.ownRect, local);
}

void AdJoystick::Update() {
  // Cleared first, so a frame without touches sends zero.
  input = platform::Vec2(0);
  const std::vector<platform::Touch>* touches = Touches();
  if (!touches || touches->empty()) return;
  // In the screen's touch order; the first touch that belongs decides.
  for (std::size_t i = 0; i < touches->size(); ++i) {
    const platform::Touch& touch = (*touches)[i];
    const platform::Vec2 position = touch.position;
    if (HasForeignHit(position) || !Contains(position)) continue;
    switch (touch.phase) {
      case platform::TouchPhase::Moved:
      case platform::TouchPhase::Stationary:
        OnDrag(position);
        break;
      // A touch that has just begun also lands here, so the stick stays centred until a later
      // frame reports the touch as moved or stationary.
      default:
        OnPointerUp();
        break;
    }
    return;
  }
  // There are touches, but none belongs to this stick.
  OnPointerUp();
}

void AdJoystick::LateUpdate() {
  // Sends the value unsnapped; snapX and snapY take effect in Horizontal and Vertical.
  SendValueToControl(input);
}

void AdJoystick::OnPointerDown(platform::Vec2 position) {
  OnDrag(position);
}

void AdJoystick::OnDrag(platform::Vec2 position) {
  // The camera stays null unless the canvas renders in camera space.
  cam.Reset();
  const platform::Canvas* c = canvas.Get();
  if (c && c->EffectiveRenderMode() == platform::RenderMode::ScreenSpaceCamera)
    cam = c->worldCamera;
  const Geometry& g = Measure();
  const platform::Vec2 radius = g.radius;
  if (baseRect && Contains(position)) {
    const platform::Vec2 centre = platform::WorldToScreenPoint(cam.Get(), g.backgroundCentre);
    // For a background 200 wide at scale 2, the radius is 100 and the reach 200 pixels. A touch
    // 100 pixels right of centre gives 0.5, and with a handleRange of 1 the handle moves 50 units.
    // An axis of zero size gives 0 instead of a division by zero.
    const platform::Vec2 reach = radius * g.scale;
    input = platform::Vec2(reach.x != 0 ? (position.x - centre.x) / reach.x : 0.0f,
                           reach.y != 0 ? (position.y - centre.y) / reach.y : 0.0f);
    // Must precede the length: in Horizontal mode (0.6, 0.9) counts as 0.6, not as about 1.08.
    FormatInput();
    const float magnitude = glm::length(input);
    const platform::Vec2 normalised =
        magnitude > kMinMagnitude ? input / magnitude : platform::Vec2(0);
    HandleInput(magnitude, normalised, radius, cam.Get());
  } else {
    input = platform::Vec2(0);
  }
  if (platform::RectLayout* h = handle.Get()) h->anchoredPosition = input * radius * handleRange;
}

void AdJoystick::OnPointerUp() {
  input = platform::Vec2(0);
  if (platform::RectLayout* h = handle.Get()) h->anchoredPosition = platform::Vec2(0);
}

void AdJoystick::HandleInput(float magnitude, platform::Vec2 normalised, platform::Vec2 /*radius*/,
                             const platform::Camera* /*camera*/) {
  // A length equal to deadZone still gives zero. Beyond it the input is kept without rescaling,
  // and is shortened to length 1 when longer: (3, 4) becomes (0.6, 0.8).
  if (magnitude > deadZone) {
    if (magnitude > 1) input = normalised;
  } else {
    input = platform::Vec2(0);
  }
}

void AdJoystick::FormatInput() {
  if (axisOptions == AxisOptions::Vertical) input.x = 0;
  if (axisOptions == AxisOptions::Horizontal) input.y = 0;
}

float AdJoystick::Horizontal() const {
  return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x;
}

float AdJoystick::Vertical() const {
  return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y;
}

float AdJoystick::SnapFloat(float value, AxisOptions snapAxis) const {
  if (value == 0) return 0;
  const float sign = value > 0 ? 1.0f : -1.0f;
  // With a single active axis there is no diagonal to judge, so a non-zero value becomes a full 1
  // or -1.
  if (axisOptions != AxisOptions::Both) return sign;
  // The angle between `input` and up, (0, 1).
  const float lengths = std::sqrt(glm::dot(input, input));
  float angle = 0;
  if (lengths >= 1e-15f) {
    // The clamp keeps rounding errors from pushing the cosine outside the range acos accepts.
    angle = std::acos(std::clamp(input.y / lengths, -1.0f, 1.0f)) * kRadiansToDegrees;
  }
  // Up is 0 degrees, sideways 90 and down 180. An axis snaps to zero when the stick points within
  // 22.5 degrees of the other axis. For (0.9, 0.1) the angle is about 84, so Horizontal gives 1
  // and Vertical 0; at 45 degrees both give 1.
  switch (snapAxis) {
    case AxisOptions::Horizontal:
      return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    case AxisOptions::Vertical:
      return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
    case AxisOptions::Both:
      break;
  }
  return value;
}
