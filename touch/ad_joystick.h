#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/input/player_input.h"
#include "platform/ui/event_system.h"

namespace platform {
class Camera;
class Canvas;
class RectLayout;
struct Touch;
class Touchscreen;
}  // namespace platform

// Which axes a touch stick keeps.
enum class AxisOptions : std::int32_t { Both = 0, Horizontal = 1, Vertical = 2 };

// The movement stick: an on-screen control that polls the touch screen each frame, takes the
// first touch lying on its own rectangle with no other UI over it, and turns the touch's
// offset from the centre of its background into a value in the unit disc. The handle image
// follows the value; the value goes to `m_ControlPath` after every frame's updates
// (LateUpdate), so actions bound to that path see it at the next input update.
//
// A touch that has just begun (and one that ended or was cancelled) gives zero and centres
// the handle; a moved or resting touch drags. A frame without touches gives zero and leaves
// the handle where it is; a frame with touches of which none belongs releases the stick.
class AdJoystick : public platform::OnScreenControl {
 public:
  float handleRange = 1.0f;  // handle travel, as a fraction of the background's half size
  float deadZone = 0.0f;     // magnitudes at or below this give zero
  AxisOptions axisOptions = AxisOptions::Both;
  bool snapX = false;                              // Horizontal reads -1, 0 or 1
  bool snapY = false;                              // Vertical reads -1, 0 or 1
  platform::Ref<platform::RectLayout> background;  // centre = origin, half size = radius
  platform::Ref<platform::RectLayout> handle;
  platform::Ref<platform::RectLayout> baseRect;  // set when started: the own rectangle
  platform::Ref<platform::Canvas> canvas;        // set when started: the nearest canvas
  platform::Ref<platform::Camera> cam;           // of a camera-space canvas, per drag step
  platform::Vec2 input{0};                       // the current value
  // The buffer of its own UI ray casts (when no shared TouchHits serves the frame).
  std::vector<platform::RaycastResult> rayResult;
  platform::Ref<platform::RectLayout> rt;  // set when created: the own rectangle

  [[nodiscard]] float HandleRange() const { return handleRange; }
  void SetHandleRange(float value);
  [[nodiscard]] float DeadZone() const { return deadZone; }
  void SetDeadZone(float value);
  [[nodiscard]] AxisOptions GetAxisOptions() const { return axisOptions; }
  void SetAxisOptions(AxisOptions value) { axisOptions = value; }
  [[nodiscard]] bool SnapX() const { return snapX; }
  void SetSnapX(bool value) { snapX = value; }
  [[nodiscard]] bool SnapY() const { return snapY; }
  void SetSnapY(bool value) { snapY = value; }
  // Read-outs of `input`, snapped when snapX / snapY is set. They never change what is sent.
  [[nodiscard]] float Horizontal() const;
  [[nodiscard]] float Vertical() const;
  [[nodiscard]] platform::Vec2 Direction() const { return {Horizontal(), Vertical()}; }

  // Does what OnDrag does.
  virtual void OnPointerDown(platform::Vec2 position);
  // One drag step towards a screen position: the value from the offset to the background's
  // centre (through the canvas's scale factor), axis restriction, dead zone, unit-disc limit,
  // and the handle placed to match. Outside the own rectangle the value is zero.
  void OnDrag(platform::Vec2 position);
  // Value and handle back to the centre.
  virtual void OnPointerUp();

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 protected:
  // Applies the dead zone and the unit-disc limit to `input`, given its magnitude and
  // direction. `radius` and `camera` are for derived sticks.
  virtual void HandleInput(float magnitude, platform::Vec2 normalised, platform::Vec2 radius,
                           const platform::Camera* camera);
  // The touches of the real touch screen this frame; null without an input system.
  [[nodiscard]] const std::vector<platform::Touch>* Touches() const;
  // Whether some UI hit at `position` lies outside this stick's own hierarchy.
  bool HasForeignHit(platform::Vec2 position);
  // Whether `position` lies in the own rectangle (the test without a camera).
  [[nodiscard]] bool Contains(platform::Vec2 position);

 private:
  // The rectangles a touch step measures against, worked out once per frame: UI geometry is
  // computed from the whole chain of parents on every call.
  struct Geometry {
    std::uint64_t frame = 0;
    bool own = false;  // whether the own rectangle exists
    glm::mat4 ownToWorld{1.0f};
    platform::Rect ownRect;
    platform::Vec3 backgroundCentre{0};  // world position of the background (else own)
    platform::Vec2 radius{0};            // the background's half size
    float scale = 1;                     // the canvas's scale factor
  };
  const Geometry& Measure();
  void FormatInput();
  [[nodiscard]] float SnapFloat(float value, AxisOptions snapAxis) const;

  Geometry geometry_;
};
