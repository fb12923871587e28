/*
 * Shared helpers for the input tests: they compose asset JSON from small pieces, build the asset,
 * and record an action's notifications as text. Binding supplies text for OneAction, whose result
 * goes to Build. A PhaseLog attached to an action then collects what it reports.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/actions.h"
#include "platform/input/input_system.h"

namespace input_test {

// Builds an asset or fails the test with the loader's error.
inline std::unique_ptr<platform::InputActionAsset> Build(const std::string& json,
                                                         platform::InputSystem* system) {
  // A failed load is reported but does not stop the caller, because a fatal assertion cannot be
  // used in a function that returns a value. The result is then a null pointer.
  auto result = platform::InputActionAsset::FromJson(json, system);
  EXPECT_TRUE(result.asset) << result.error;
  return std::move(result.asset);
}

// One map "M" holding one action "A" with the given type, control type and bindings.
inline std::string OneAction(const std::string& type, const std::string& controlType,
                             const std::string& bindings, bool initialStateCheck = false) {
  // The pieces are pasted in without escaping. The bindings text is the inside of a JSON list:
  // empty, one object, or several joined by commas.
  return R"({"name": "T", "maps": [{"name": "M", "id": "m1", "actions": [{"name": "A", "id": "a1", "type": ")" +
         type + R"(", "expectedControlType": ")" + controlType + R"(", "initialStateCheck": )" +
         (initialStateCheck ? "true" : "false") + R"(, "bindings": [)" + bindings + "]}]}]}";
}

inline std::string Binding(const std::string& id, const std::string& path) {
  return R"({"id": ")" + id + R"(", "path": ")" + path + R"("})";
}

// Records every notification of an action as "started 1,0 <Keyboard>/space".
struct PhaseLog {
  std::vector<std::string> lines;
  std::vector<platform::CallbackContext> contexts;

  void Attach(platform::InputAction& action) {
    // One handler serves all three events and tells them apart by the context it receives.
    action.started.Add(this, &PhaseLog::On);
    action.performed.Add(this, &PhaseLog::On);
    action.canceled.Add(this, &PhaseLog::On);
  }
  void On(const platform::CallbackContext& c) {
    const char* phase = c.Started() ? "started" : c.Performed() ? "performed" : "canceled";
    std::string value = std::to_string(c.value.x);
    // Shortens the six decimals of to_string: "0.500000" becomes "0.5", and "1.000000" becomes
    // "1." and then "1". The dot stops the stripping, so 10 does not turn into 1.
    value.erase(value.find_last_not_of('0') + 1);
    if (!value.empty() && value.back() == '.') value.pop_back();
    std::string y = std::to_string(c.value.y);
    y.erase(y.find_last_not_of('0') + 1);
    if (!y.empty() && y.back() == '.') y.pop_back();
    // A notification without a control gets "-" in place of the path.
    lines.push_back(std::string(phase) + " " + value + "," + y + " " +
                    (c.control ? c.control->Path() : std::string("-")));
    contexts.push_back(c);
  }
};

}  // namespace input_test
