#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/physics_world.h"
#include "tests/support/harness.h"

namespace physics_test {

using platform::BoxCollider;
using platform::Collider;
using platform::Object;
using platform::Vec3;

// A fresh engine with a physics world; the world goes before the engine.
struct PhysicsFixture : ::testing::Test {
  testing_support::EngineHarness h;
  platform::PhysicsWorld physics{h.engine};

  Object& MakeBox(const std::string& name, const Vec3& position, const Vec3& size = Vec3(1),
                  int layer = 0) {
    Object& o = h.Make(name);
    o.SetLayer(layer);
    o.SetPosition(position);
    o.AddComponent<BoxCollider>().size = size;
    return o;
  }

  // Runs physics steps (frames of exactly one fixed step).
  void Steps(int count) { h.Frames(count, h.engine.GetTime().fixedDeltaTime); }
};

// Writes each notification it gets as "<own object> trigger|contact <other object>".
struct Recorder : platform::Component {
  std::vector<std::string>* lines = nullptr;
  void OnTriggerEnter(Collider& other) override {
    lines->push_back(GetObject().Name() + " trigger " + other.GetObject().Name());
  }
  void OnCollisionEnter(const platform::Collision& c) override {
    lines->push_back(GetObject().Name() + " contact " + (c.object ? c.object->Name() : "?"));
  }
};

}  // namespace physics_test
