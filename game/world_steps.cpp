// The physics world and the screen of a run, the "aim" and "teleport" script steps that
// turn and move the player, and the report's "player" and "particles" sections.

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/report.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "game/script.h"
#include "game/script_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/kits/particle_effect.h"
#include "platform/kits/walker_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

namespace {

using nlohmann::json;
using platform::Vec3;

// Ties the lifetime of the physics world to the run: the world is built with the service and
// destroyed with it.
class PhysicsService final : public duckhouse::RunnerService {
 public:
  explicit PhysicsService(platform::Engine& engine) : world_(engine) {}

 private:
  platform::PhysicsWorld world_;  // registers itself with the engine
};

// Lends the engine a pointer to its own screen. The size is set before the pointer is handed over,
// so code that finds the screen through the engine never sees it unsized. The destructor withdraws
// the pointer before the member is destroyed.
class ScreenService final : public duckhouse::RunnerService {
 public:
  ScreenService(platform::Engine& engine, int width, int height) : engine_(engine) {
    screen_.SetSize(width, height);
    engine_.SetService<platform::Screen>(&screen_);
  }
  ~ScreenService() override { engine_.SetService<platform::Screen>(nullptr); }

 private:
  platform::Engine& engine_;
  platform::Screen screen_;  // the headless screen, `--screen` (1920 x 1080 by default)
};

// The registrations are joined by &&, so they run left to right and a false result from the first
// would skip the second.
[[maybe_unused]] const bool servicesRegistered =
    duckhouse::RunnerServices::Register(
        {.name = "screen",
         .order = 150,
         .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
           return std::make_unique<ScreenService>(setup.engine, setup.options.screenWidth,
                                                  setup.options.screenHeight);
         }}) &&
    duckhouse::RunnerServices::Register(
        {.name = "physics",
         .order = 200,
         .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
           return std::make_unique<PhysicsService>(setup.engine);
         }});

// Where the aim goes on an object: the centre of its collider (its own, else the first one
// below it), else its position.
Vec3 AimPoint(const platform::Object& object) {
  // The object's own collider wins even when it is not in the world; in that case the position is
  // used and the children are not searched.
  const platform::Collider* collider = object.GetComponent<platform::Collider>();
  if (!collider) collider = object.GetComponentInChildren<platform::Collider>();
  if (collider && collider->InWorld()) return collider->GetBounds().Center();
  return object.Position();
}

// Turns the player, or the main camera when there is no player, towards the named object. A
// missing target, or nothing to turn, fails the step through the context. The member must already
// be known to be a string, since get_ref throws on another type.
void ApplyAim(const json& step, duckhouse::StepContext& context) {
  const auto& name = step["aim"].get_ref<const std::string&>();
  const platform::Object* target = context.engine.FindObject(name);
  if (!target) {
    context.Fail(fmt::format("aim: no active object named \"{}\"", name));
    return;
  }
  const Vec3 point = AimPoint(*target);
  // With a player present the turn goes through its controller, and the camera is not touched
  // here.
  if (auto* walker = context.engine.FindComponent<platform::WalkerController>()) {
    walker->LookAt(point);
    return;
  }
  // No player: turn the main camera itself.
  platform::Camera* camera = platform::Camera::Main(context.engine);
  if (!camera) {
    context.Fail("aim: no player and no camera to turn");
    return;
  }
  // The look rotation needs an up vector that is not parallel to the view direction. For a target
  // straight above, d = (0, 5, 0) normalizes to y = 1, which exceeds 0.999, so +Z serves as up
  // instead of +Y.
  platform::Object& eye = camera->GetObject();
  const Vec3 d = point - eye.Position();
  // With the eye practically on the target there is no direction to normalize. The rotation stays
  // as it is and the step still counts as done.
  if (glm::length(d) < 1e-6f) return;
  // The engine looks along +Z with +Y up.
  eye.SetRotation(glm::quatLookAtLH(
      glm::normalize(d), std::fabs(glm::normalize(d).y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0)));
}

// Reads x, y and z by index without checking. Indexing a const json array past its end is
// undefined, so the step must have passed CheckTeleport first.
void ApplyTeleport(const json& step, duckhouse::StepContext& context) {
  const json& p = step["teleport"];
  const Vec3 position(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
  auto* walker = context.engine.FindComponent<platform::WalkerController>();
  if (!walker) {
    context.Fail("teleport: no player to move");
    return;
  }
  walker->Teleport(position);
}

// Returns an empty string for a valid step, otherwise the message. The shape check must come
// first, because the loop below converts each element to a number and would throw on anything
// else.
std::string CheckTeleport(const json& step, const duckhouse::StepCheck& check) {
  if (std::string e = duckhouse::step_shapes::Teleport(step, check); !e.empty()) return e;
  // Positions must also fit the engine's 32-bit floats.
  for (const json& v : step["teleport"]) {
    // Tested as a double, before any narrowing to float: 1e39 would overflow a float, and is
    // refused here along with -1e39.
    if (std::fabs(v.get<double>()) > 1e30) return "\"teleport\" coordinates must be below 1e30";
  }
  return {};
}

[[maybe_unused]] const bool stepsRegistered =
    duckhouse::ScriptSteps::Register({.name = "aim",
                                      .extraMembers = {},
                                      .validate = duckhouse::step_shapes::Aim,
                                      .apply = ApplyAim}) &&
    duckhouse::ScriptSteps::Register({.name = "teleport",
                                      .extraMembers = {},
                                      .validate = CheckTeleport,
                                      .apply = ApplyTeleport});

// Report values to a tenth of a millimetre: enough to compare, short to read.
double Rounded(float v) {
  // The arithmetic is done in double: 2.00004 becomes 20000.4, then 20000, and is reported as 2.0.
  return std::round(static_cast<double>(v) * 1e4) / 1e4;
}
json VectorJson(const Vec3& v) {
  return json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)});
}

// Both sections are written in the Live phase, while the player's object can still be read.
[[maybe_unused]] const bool sectionsRegistered =
    duckhouse::ReportSections::Register(
        {.name = "player",
         .order = 900,
         .phase = duckhouse::ReportPhase::Live,
         .write =
             [](const duckhouse::ReportContext& context) -> std::optional<nlohmann::ordered_json> {
           const auto* walker = context.engine.FindComponent<platform::WalkerController>();
           // No player in the loaded scenes means no "player" section, rather than one filled with
           // zeros.
           if (!walker) return std::nullopt;
           nlohmann::ordered_json player;
           player["position"] = VectorJson(walker->GetObject().Position());
           player["grounded"] = walker->IsGrounded();
           return player;
         }}) &&
    duckhouse::ReportSections::Register(
        {.name = "particles",
         .order = 1100,
         .phase = duckhouse::ReportPhase::Live,
         .write = [](const duckhouse::ReportContext&) -> std::optional<nlohmann::ordered_json> {
           nlohmann::ordered_json particles;
           particles["played"] = platform::ParticleEffect::TotalPlays();
           // Before the first play there is no position to report, so "lastPosition" is absent and
           // "played" is 0. Both values are asked of the class itself, not of the engine in the
           // context.
           if (platform::ParticleEffect::TotalPlays() > 0) {
             particles["lastPosition"] =
                 VectorJson(platform::ParticleEffect::LastPlayPositionOfAny());
           }
           return particles;
         }});

}  // namespace
