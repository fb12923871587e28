#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"
#include "platform/input/controls.h"

namespace platform {

class InputAction;
class InputActionAsset;
class InputActionMap;
class InputBindingComposite;
class InputSystem;

// Button: starts and performs when its control is pressed to the press point (0.5),
// cancels when released. Value: starts when its control leaves its default, performs on
// every change of value, cancels when it is back at the default.
enum class InputActionType { Button, Value };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// What a started, performed or canceled handler is told.
struct CallbackContext {
  InputAction* action = nullptr;
  // The control that caused the notification; null when nothing did (for example a
  // cancel because the action was disabled with no control actuated).
  Control* control = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  Vec2 value{0};  // the action's value at the notification; a cancel reports zero

  [[nodiscard]] float ReadFloat() const;  // x of a button or axis action, else the length
  [[nodiscard]] Vec2 ReadVector2() const { return value; }
  // Whether the value reaches the press point.
  [[nodiscard]] bool ReadValueAsButton() const;
  [[nodiscard]] bool Started() const { return phase == InputActionPhase::Started; }
  [[nodiscard]] bool Performed() const { return phase == InputActionPhase::Performed; }
  [[nodiscard]] bool Canceled() const { return phase == InputActionPhase::Canceled; }
};

// One binding of an action: a control path, or a composite followed by its parts. Ids
// are permanent: binding overrides name bindings by id.
struct InputBinding {
  std::string id;
  std::string path;  // a control path, or the composite's name for a composite
  std::string processors;
  std::string interactions;
  std::optional<std::string> overridePath;
  std::optional<std::string> overrideProcessors;
  std::optional<std::string> overrideInteractions;
  bool isComposite = false;
  bool isPartOfComposite = false;
  std::string name;  // part name ("up", "stick") for a part of a composite
  std::vector<std::pair<std::string, float>> parameters;  // a composite's parameters

  [[nodiscard]] bool HasOverride() const {
    return overridePath || overrideProcessors || overrideInteractions;
  }
  [[nodiscard]] const std::string& EffectivePath() const {
    return overridePath ? *overridePath : path;
  }
  [[nodiscard]] const std::string& EffectiveProcessors() const {
    return overrideProcessors ? *overrideProcessors : processors;
  }
  [[nodiscard]] const std::string& EffectiveInteractions() const {
    return overrideInteractions ? *overrideInteractions : interactions;
  }
};

// A binding override: empty members leave that part of the binding as authored.
struct BindingOverride {
  std::string path;
  std::string interactions;
  std::string processors;
};

// An action of a map. Handlers are added to `started`, `performed` and `canceled`
// (delegate rules of Multicast); they run during the input update, or during Enable when
// the initial state check finds its control already actuated. Destroying an action runs
// no handler, not even for an action in progress.
class InputAction final : public Trackable {
 public:
  ~InputAction() override;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::string& Id() const { return id_; }
  [[nodiscard]] InputActionType Type() const { return type_; }
  // "Button", "Axis", "Vector2", or empty for any.
  [[nodiscard]] const std::string& ExpectedControlType() const { return expectedControlType_; }
  [[nodiscard]] bool InitialStateCheck() const { return initialStateCheck_; }
  // Whether the value is a button or axis (x only) rather than a 2D vector.
  [[nodiscard]] bool IsScalar() const { return scalar_; }
  [[nodiscard]] InputActionMap& Map() const { return *map_; }
  // "Map/Action".
  [[nodiscard]] std::string FullName() const;

  [[nodiscard]] bool Enabled() const { return enabled_; }
  void Enable();
  // Cancels an action in progress (canceled handlers run), then stops listening.
  void Disable();

  [[nodiscard]] InputActionPhase Phase() const { return phase_; }
  [[nodiscard]] Vec2 ReadVector2() const { return value_; }
  [[nodiscard]] float ReadFloat() const;
  [[nodiscard]] bool IsPressed() const;
  // The control that drives the action now, null when none is actuated.
  [[nodiscard]] Control* ActiveControl() const { return activeControl_; }

  [[nodiscard]] const std::vector<InputBinding>& Bindings() const { return bindings_; }
  // Index of the binding with `id`, -1 when this action has none.
  [[nodiscard]] int BindingIndex(std::string_view id) const;
  // Applies an override to binding `index` (not a composite head). False, with `error`
  // set, when the path names no control or the processors or interactions are unknown;
  // the binding is then unchanged.
  bool ApplyBindingOverride(int index, const BindingOverride& override, std::string* error);
  void RemoveBindingOverride(int index);
  void RemoveAllBindingOverrides();

  Multicast<const CallbackContext&> started;
  Multicast<const CallbackContext&> performed;
  Multicast<const CallbackContext&> canceled;

 private:
  friend class InputActionMap;
  friend class InputActionAsset;
  friend class InputSystem;
  friend class AssetReader;
  struct Processor;
  struct Resolved;  // controls, processors and composite of one binding
  InputAction();

  void Resolve();
  void Hook();
  void Unhook();
  void Rebind();  // after an override change: resolve again, keeping the enabled state
  void Evaluate(Control* trigger);
  void Notify(Multicast<const CallbackContext&>& handlers, InputActionPhase phase, Control* control,
              Vec2 value);
  void DetachSystem();
  // Checks a processor list ("invert;scale(factor=2)"); false with `error` set when a
  // name or parameter is unknown.
  static bool ParseProcessors(std::string_view text, std::vector<Processor>* out,
                              std::string* error);

  std::string name_;
  std::string id_;
  InputActionType type_ = InputActionType::Button;
  std::string expectedControlType_;
  bool scalar_ = true;  // a button or axis value rather than a 2D vector
  bool initialStateCheck_ = false;
  InputActionMap* map_ = nullptr;
  InputSystem* system_ = nullptr;
  std::vector<InputBinding> bindings_;
  std::vector<Resolved> resolved_;  // parallel to bindings_
  bool enabled_ = false;
  bool hooked_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  Vec2 value_{0};
  Control* activeControl_ = nullptr;
};

// A named group of actions, enabled and disabled together.
class InputActionMap final : public Trackable {
 public:
  ~InputActionMap() override;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::string& Id() const { return id_; }
  [[nodiscard]] InputActionAsset& Asset() const { return *asset_; }
  [[nodiscard]] const std::vector<std::unique_ptr<InputAction>>& Actions() const {
    return actions_;
  }
  // The action named `name` in this map; null, without an error, when there is none.
  [[nodiscard]] InputAction* FindAction(std::string_view name) const;

  void Enable();
  void Disable();
  // True when every action of the map is enabled (and the map has actions).
  [[nodiscard]] bool Enabled() const;

  void RemoveAllBindingOverrides();

 private:
  friend class InputActionAsset;
  friend class AssetReader;
  InputActionMap() = default;

  std::string name_;
  std::string id_;
  InputActionAsset* asset_ = nullptr;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

struct AssetLoadResult;

// An action asset: named maps of actions with their bindings, built from our JSON format
// (platform/input/README.md). Every user builds its own copy. The asset reaches devices
// through the input system it was built for; built without one, its actions can be
// enabled but never receive input.
class InputActionAsset final : public Trackable {
 public:
  ~InputActionAsset() override;
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  // Builds an asset; on any error (bad JSON, a duplicate map or action name, an unknown
  // control path, composite, processor or parameter, a duplicate binding id) returns no
  // asset and an error naming what is wrong.
  [[nodiscard]] static AssetLoadResult FromJson(std::string_view json, InputSystem* system);
  // A copy of this asset for `system` (may be null): the same maps, actions and bindings
  // with their overrides, disabled, with no handlers.
  [[nodiscard]] std::unique_ptr<InputActionAsset> CopyFor(InputSystem* system) const;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return maps_; }
  [[nodiscard]] InputSystem* System() const { return system_; }
  // The map named `name`; null, without an error, when there is none.
  [[nodiscard]] InputActionMap* FindActionMap(std::string_view name) const;
  // "Action" searched in every map in order, or "Map/Action"; null when there is none.
  [[nodiscard]] InputAction* FindAction(std::string_view name) const;

  void Enable();
  void Disable();

  // Binding overrides. The JSON is one object whose "bindings" list has an entry per
  // overridden binding: "action" ("Map/Action"), "id", "path", "interactions",
  // "processors". With no override at all the text is empty.
  [[nodiscard]] std::string SaveBindingOverridesAsJson() const;
  // Replaces every override by those in `json`. Text that is not JSON, or JSON of another
  // shape, is logged and nothing changes (returns false). An entry whose binding id is
  // not in the asset, or whose override is not valid, is skipped with a log line; the
  // other entries apply.
  bool LoadBindingOverridesFromJson(std::string_view json);
  void RemoveAllBindingOverrides();
  // The action holding binding `id` and the binding's index in it; null when none.
  [[nodiscard]] InputAction* FindBinding(std::string_view id, int& index) const;

 private:
  friend class AssetReader;
  InputActionAsset() = default;

  std::string name_;
  InputSystem* system_ = nullptr;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
};

struct AssetLoadResult {
  std::unique_ptr<InputActionAsset> asset;
  std::string error;  // empty when `asset` is set
};

}  // namespace platform
