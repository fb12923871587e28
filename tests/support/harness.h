#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace testing_support {

// A fresh engine with a captured log and a clock the test drives.
struct EngineHarness {
  static constexpr double kFrameTime = 1.0 / 60.0;

  platform::LogCapture log;
  platform::Engine engine;

  EngineHarness() { engine.CreateScene("Test"); }

  void Frames(int count, double frameTime = kFrameTime) {
    for (int i = 0; i < count; ++i)
      engine.Tick(frameTime);
  }
  platform::Object& Make(std::string name) { return engine.CreateObject(std::move(name)); }
};

// Records lifecycle calls as "<name>.<call>" lines, shared by the components of a test.
struct CallRecorder {
  std::vector<std::string> calls;
  void Add(const std::string& who, const char* what) { calls.push_back(who + "." + what); }
};

}  // namespace testing_support
