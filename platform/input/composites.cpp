/*
 * Turns several button parts into one value and keeps the table in which composites are looked up.
 * CompositeContext picks, for a named part, the entry with the greatest magnitude; a composite's
 * ReadValue asks it for its parts and combines the answers. The shared Registry is filled with the
 * built-ins on first use, and InputComposites adds to it or searches it under lower-cased names.
 */
#include "platform/input/composites.h"

#include <cctype>
#include <cmath>
#include <map>

namespace platform {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower has undefined behaviour for most negative
  // values, which a plain char can hold.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Up, down, left and right buttons as one 2D vector; opposite parts cancel out and a
// diagonal has length 1.
class Vector2Composite final : public InputBindingComposite {
 public:
  Vec2 ReadValue(const CompositeContext& c) override {
    Vec2 v(c.ReadButton("right") ? 1.0F : 0.0F, c.ReadButton("up") ? 1.0F : 0.0F);
    v -= Vec2(c.ReadButton("left") ? 1.0F : 0.0F, c.ReadButton("down") ? 1.0F : 0.0F);
    // Right and up give (1, 1) of length about 1.414, scaled to about (0.707, 0.707). Left and
    // right together give (0, 0), where the test on the length avoids dividing by zero.
    const float len = glm::length(v);
    return len > 0 ? v / len : v;
  }
};

// A negative and a positive button as one axis value in [-1, 1].
class AxisComposite final : public InputBindingComposite {
 public:
  Vec2 ReadValue(const CompositeContext& c) override {
    return Vec2(c.ReadFloat("positive") - c.ReadFloat("negative"), 0);
  }
  float EvaluateMagnitude(const CompositeContext& c) override { return std::fabs(ReadValue(c).x); }
};

struct Registry {
  std::map<std::string, CompositeInfo> byName;  // keyed by the lower-case name
  Registry() {
    CompositeInfo vector;
    vector.className = "Vector2Composite";
    vector.valueType = ControlType::Vector2;
    vector.parts = {{"up", ControlType::Button},
                    {"down", ControlType::Button},
                    {"left", ControlType::Button},
                    {"right", ControlType::Button}};
    vector.displayFormat = "{up}/{left}/{down}/{right}";
    vector.create = [] { return std::make_unique<Vector2Composite>(); };
    Add("Vector2", vector);
    Add("2DVector", vector);
    CompositeInfo axis;
    axis.className = "AxisComposite";
    axis.valueType = ControlType::Axis;
    axis.parts = {{"negative", ControlType::Button}, {"positive", ControlType::Button}};
    axis.displayFormat = "{negative}/{positive}";
    axis.create = [] { return std::make_unique<AxisComposite>(); };
    Add("Axis", axis);
    Add("1DAxis", axis);
  }
  // Stores the name in its given case but files it lower-cased, so "2DVector" sits under
  // "2dvector". An existing entry is overwritten.
  void Add(std::string name, CompositeInfo info) {
    info.name = name;
    byName[Lower(name)] = std::move(info);
  }
};

// The local static is built on the first call, so the built-ins are in place before any
// registration or look-up, even one made during static initialisation.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

// The strict comparison keeps the first of equally strong entries. The result points into the
// caller's vector, which must outlive it.
const CompositeContext::Part* CompositeContext::Strongest(std::string_view part) const {
  const Part* best = nullptr;
  for (const Part& p : *parts_) {
    if (p.name == part && (!best || p.magnitude > best->magnitude)) best = &p;
  }
  return best;
}

float CompositeContext::ReadFloat(std::string_view part) const {
  const Part* p = Strongest(part);
  return p ? p->value.x : 0.0F;
}

Vec2 CompositeContext::ReadVector2(std::string_view part) const {
  const Part* p = Strongest(part);
  return p ? p->value : Vec2(0);
}

bool CompositeContext::ReadButton(std::string_view part) const {
  const Part* p = Strongest(part);
  return p && p->magnitude >= kPressPoint;
}

float InputBindingComposite::EvaluateMagnitude(const CompositeContext& context) {
  return glm::length(ReadValue(context));
}

bool InputBindingComposite::SetParameter(std::string_view /*name*/, float /*value*/) {
  return false;
}

std::string InputComposites::NameFromClass(std::string_view className) {
  constexpr std::string_view suffix = "Composite";
  if (className.size() > suffix.size() && className.ends_with(suffix)) {
    className.remove_suffix(suffix.size());
  }
  return std::string(className);
}

std::string InputComposites::Register(CompositeInfo info) {
  std::string name = NameFromClass(info.className);
  TheRegistry().Add(name, std::move(info));
  return name;
}

void InputComposites::RegisterAs(std::string name, CompositeInfo info) {
  TheRegistry().Add(std::move(name), std::move(info));
}

const CompositeInfo* InputComposites::Find(std::string_view name) {
  auto& map = TheRegistry().byName;
  // Map nodes stay put, so the returned pointer survives later registrations; one under the same
  // name changes the entry it points to.
  const auto it = map.find(Lower(name));
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace platform
