/*
 * Drives a first-person body. Each Update turns the view, reads walking and jumping, applies
 * gravity and hands the frame's motion to the physics world, whose answer sets the grounding and
 * velocity used next frame. yaw_ and pitch_ are the source of the view: ApplyView writes them to
 * the objects, overwriting rotations set there from outside. Awake has to run first, since it
 * provides the capsule and reads the starting angles.
 */
#include "platform/kits/walker_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"

namespace platform {

namespace {

// Degrees in (-180, 180].
float Signed(float degrees) {
  // fmod keeps the sign and leaves less than a full turn, so one shift is enough: 350 becomes -10
  // and -180 becomes 180.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

bool IsBelow(const Object& object, const Object& ancestor) {
  for (const Object* o = object.Parent(); o; o = o->Parent()) {
    if (o == &ancestor) return true;
  }
  return false;
}

// Depth first: a child's whole subtree is searched before its next sibling. The object itself is
// not tested.
Object* FirstCameraBelow(const Object& object) {
  for (const auto& child : object.Children()) {
    if (child->GetComponent<Camera>()) return child.get();
    if (Object* found = FirstCameraBelow(*child)) return found;
  }
  return nullptr;
}

}  // namespace

CapsuleCollider* WalkerController::Capsule() const {
  return capsule_.Get();
}

void WalkerController::Awake() {
  Object& object = GetObject();
  CapsuleCollider* capsule = object.GetComponent<CapsuleCollider>();
  if (!capsule) capsule = &object.AddComponent<CapsuleCollider>();
  capsule->SetMovedByCode(true);
  capsule_ = Ref<CapsuleCollider>(capsule);
  if (!cameraTransform) cameraTransform = Ref<Object>(FirstCameraBelow(object));

  // Starting from the scene's own rotation keeps the first ApplyView from snapping the view to
  // zero.
  yaw_ = Signed(EulerFromQuat(object.Rotation()).y);
  if (Object* view = cameraTransform.Get(); view && view != &object) {
    const Quat rotation = IsBelow(*view, object) ? view->LocalRotation() : view->Rotation();
    pitch_ = std::clamp(Signed(EulerFromQuat(rotation).x), -pitchLimit, pitchLimit);
  }
}

void WalkerController::Start() {
  const PreferenceStore* prefs = GetEngine().Service<PreferenceStore>();
  if (prefs && prefs->HasKey("DISCORD_Activated") && prefs->GetInt("DISCORD_Activated", 0) != 0) {
    walkSpeed *= 1.5f;
  }
}

Object* WalkerController::ViewObject() const {
  Object* view = cameraTransform.Get();
  return view ? view : &GetObject();
}

void WalkerController::ApplyView() {
  Object& object = GetObject();
  const Quat yawRotation = QuatFromEuler(Vec3(0, yaw_, 0));
  if (object.Rotation() != yawRotation) object.SetRotation(yawRotation);
  Object* view = cameraTransform.Get();
  if (!view || view == &object) return;
  // A camera below the body already inherits its yaw, so it gets only the pitch, as a local
  // rotation. A separate camera needs both angles in world space.
  if (IsBelow(*view, object)) {
    const Quat pitchRotation = QuatFromEuler(Vec3(pitch_, 0, 0));
    if (view->LocalRotation() != pitchRotation) view->SetLocalRotation(pitchRotation);
  } else {
    const Quat look = QuatFromEuler(Vec3(pitch_, yaw_, 0));
    if (view->Rotation() != look) view->SetRotation(look);
  }
}

void WalkerController::Update() {
  const float dt = static_cast<float>(GetEngine().GetTime().deltaTime);

  if (const CameraInputSource* look = cameraInput.Get()) {
    const float h = look->GetHorizontalLook();
    const float v = look->GetVerticalLook();
    // The angles accumulate, so a single NaN would stay in them for every later frame.
    if (std::isfinite(h) && std::isfinite(v)) {
      // Not scaled by dt: look input is an amount per frame, so 10 units at a cameraSpeed of 0.2
      // turn the view 2 degrees.
      yaw_ = Signed(yaw_ + h * cameraSpeed);
      pitch_ = std::clamp(pitch_ + v * cameraSpeed, -pitchLimit, pitchLimit);
    }
  }
  ApplyView();

  float h = 0, v = 0;
  bool jump = false;
  if (const CharacterInputSource* input = characterInput.Get()) {
    h = input->GetHorizontalInput();
    v = input->GetVerticalInput();
    jump = input->GetJumpInput();
    if (!std::isfinite(h) || !std::isfinite(v)) h = v = 0;
  }
  const Quat yawRotation = QuatFromEuler(Vec3(0, yaw_, 0));
  Vec3 wish = yawRotation * Vec3(1, 0, 0) * h + yawRotation * Vec3(0, 0, 1) * v;
  wish.y = 0;
  // Caps diagonals: inputs of 1 and 1 have length 1.41 and are cut to 1, while a half-pressed
  // stick keeps its slower pace.
  if (glm::length(wish) > 1.0f) wish = glm::normalize(wish);
  const Vec3 horizontal = wish * walkSpeed;

  const bool launched = launched_;
  // Cleared before onJump is raised, so a handler that calls TrampolineStart leaves the flag set
  // for the next frame.
  launched_ = false;
  bool jumped = false;
  if (grounded_ && !launched && jump) {
    verticalSpeed_ = jumpSpeed;
    grounded_ = false;
    jumped = true;
    onJump.Invoke(lastVelocity_);
  }
  // Applied before the move, also while grounded, where it gives a slight downward push. At 60
  // frames per second a jump of 6 starts its first move at about 5.67.
  verticalSpeed_ -= gravity * dt;

  const Vec3 motion(horizontal.x * dt, verticalSpeed_ * dt, horizontal.z * dt);
  CharacterMove move;
  PhysicsWorld* world = GetEngine().Service<PhysicsWorld>();
  CapsuleCollider* capsule = capsule_.Get();
  if (world && capsule) {
    CharacterMoveOptions options;
    // Snapping in the frame of a jump or launch could pull the body straight back to the floor.
    options.snapToGround = grounded_ && !jumped && !launched;
    move = world->MoveCharacter(*capsule, motion, options);
  } else {
    GetObject().SetPosition(GetObject().Position() + motion);
    move.displacement = motion;
  }
  // Taken from the distance really covered, so a blocked walk reports less than walkSpeed. A frame
  // of zero length would divide by zero.
  lastVelocity_ = dt > 0 ? move.displacement / dt : Vec3(0);
  grounded_ = move.grounded;
  // Without this, gravity would pile up while standing and the next step off a ledge would begin
  // at high speed. The ceiling case below likewise lets the fall begin at once.
  if (grounded_ && verticalSpeed_ < 0) verticalSpeed_ = 0;
  if (move.hitCeiling && verticalSpeed_ > 0) verticalSpeed_ = 0;
}

void WalkerController::TrampolineStart(float speed) {
  verticalSpeed_ = speed;
  grounded_ = false;
  launched_ = true;
  onJump.Invoke(lastVelocity_);
}

void WalkerController::Teleport(const Vec3& position) {
  GetObject().SetPosition(position);
  verticalSpeed_ = 0;
  grounded_ = false;
  // Drops a launch that no move has used yet. Yaw and pitch are kept.
  launched_ = false;
  lastVelocity_ = Vec3(0);
}

void WalkerController::LookAt(const Vec3& point) {
  // The eye may sit off the yaw axis: a few rounds settle it.
  for (int round = 0; round < 3; ++round) {
    const Vec3 d = point - ViewObject()->Position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat < 1e-6f && std::fabs(d.y) < 1e-6f) return;
    // A point straight above or below has no heading, so the yaw stays as it is.
    if (flat > 1e-6f) yaw_ = Signed(glm::degrees(std::atan2(d.x, d.z)));
    // Positive pitch looks down, hence the negated height: a point 1 below and 1 ahead gives 45
    // degrees.
    pitch_ = std::clamp(glm::degrees(std::atan2(-d.y, flat)), -pitchLimit, pitchLimit);
    // Applied inside the loop because turning can move the eye, and the next round measures from
    // its new position.
    ApplyView();
  }
}

}  // namespace platform
