#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/input/controls.h"

namespace platform {

// The parts of one composite binding as its composite reads them.
class CompositeContext {
 public:
  struct Part {
    std::string_view name;
    Vec2 value;
    float magnitude;
  };
  explicit CompositeContext(const std::vector<Part>& parts) : parts_(&parts) {}

  // The part's value as a float (x of a button or axis); when several controls feed the
  // part, the one of greatest magnitude counts. 0 for a part with no control.
  [[nodiscard]] float ReadFloat(std::string_view part) const;
  [[nodiscard]] Vec2 ReadVector2(std::string_view part) const;
  [[nodiscard]] bool ReadButton(std::string_view part) const;

 private:
  const Part* Strongest(std::string_view part) const;
  const std::vector<Part>* parts_;
};

// A binding that computes its value from several part controls. Derived classes read
// their parts in ReadValue and receive their parameters through SetParameter.
class InputBindingComposite {
 public:
  virtual ~InputBindingComposite() = default;
  // The composite's value; a 2D vector, or x alone for an axis composite.
  virtual Vec2 ReadValue(const CompositeContext& context) = 0;
  // How far the composite is actuated; by default the length of its value.
  virtual float EvaluateMagnitude(const CompositeContext& context);
  // Sets a declared parameter; false for a name the composite does not know.
  virtual bool SetParameter(std::string_view name, float value);
};

struct CompositePartInfo {
  std::string name;
  ControlType layout;  // the kind of control the part expects
};
struct CompositeParameterInfo {
  std::string name;
  float defaultValue = 0;
};

struct CompositeInfo {
  std::string name;       // the registered name bindings use
  std::string className;  // the class it came from
  ControlType valueType = ControlType::Vector2;
  std::vector<CompositePartInfo> parts;
  std::vector<CompositeParameterInfo> parameters;
  std::string displayFormat;  // for example "{multiplier}*{stick}"
  std::function<std::unique_ptr<InputBindingComposite>()> create;
};

// The process-wide registry of binding composites: built-ins ("2DVector" / "Vector2",
// "1DAxis" / "Axis") are always there; start-up hooks add the game's own before any
// asset is built. Main thread only.
class InputComposites {
 public:
  // The name a class registers under: the class name without a trailing "Composite"
  // ("CustomComposite" → "Custom"; "Composite" alone stays as it is).
  [[nodiscard]] static std::string NameFromClass(std::string_view className);
  // Registers `info` under NameFromClass(info.className) (info.name is set to it) and
  // returns the name. A later registration under the same name replaces the earlier one.
  static std::string Register(CompositeInfo info);
  // Registers under an explicit name (aliases).
  static void RegisterAs(std::string name, CompositeInfo info);
  // Case-insensitive look-up; null when not registered.
  [[nodiscard]] static const CompositeInfo* Find(std::string_view name);
};

}  // namespace platform
