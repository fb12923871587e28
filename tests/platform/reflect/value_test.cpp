/*
 * These tests pin how a tagged value shows its kind, its text form and its equality, and how typed
 * reads answer for other kinds. The second test follows a handle from a live object through its
 * destruction, where the value itself stays usable but its target reads as null.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/reflect/type_info.h"
#include "tests/support/harness.h"

namespace {

using platform::Value;

struct TextCase {
  Value value;
  const char* text;
  Value::Kind kind;
};

TEST(Value, KindsAndTextForms) {
  const TextCase cases[] = {
      {Value(), "none", Value::Kind::None},
      {Value(true), "true", Value::Kind::Bool},
      {Value(-12), "-12", Value::Kind::Int},
      {Value(1.5f), "1.5", Value::Kind::Float},
      {Value("quack"), "quack", Value::Kind::Text},
      {Value(platform::Vec3(1, 2, 3)), "(1, 2, 3)", Value::Kind::Vec3},
      {Value(platform::Color{1, 0, 0, 1}), "RGBA(1, 0, 0, 1)", Value::Kind::Color},
      {Value::MakeList({Value(1), Value("a")}), "[1, a]", Value::Kind::List},
      {Value::MakeRecord({{"x", Value(1)}}), "{x: 1}", Value::Kind::Record},
      {Value::Handle(nullptr), "none", Value::Kind::Handle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.GetKind(), c.kind);
    EXPECT_EQ(c.value.ToString(), c.text);
    EXPECT_EQ(c.value, c.value);
  }
  // Typed reads answer only for their own kind.
  EXPECT_EQ(Value(3).AsText(), nullptr);
  EXPECT_EQ(Value("3").AsInt(), nullptr);
  double d = 0;
  EXPECT_TRUE(Value(3).ToDouble(d));
  EXPECT_EQ(d, 3.0);
  EXPECT_FALSE(Value("3").ToDouble(d));
  EXPECT_FALSE(Value(1) == Value(1.0));  // an integer is not a float
  EXPECT_FALSE(Value(true) == Value(1));
}

TEST(Value, HandlesFailOnceTheirTargetIsDestroyed) {
  testing_support::EngineHarness h;
  auto& object = h.Make("Crate");
  const Value handle = Value::Handle(&object);
  EXPECT_EQ(handle.AsObject(), &object);
  EXPECT_EQ(handle.AsComponent(), nullptr);
  EXPECT_EQ(handle.ToString(), "Object(Crate)");
  h.engine.Destroy(object);
  // One frame runs between Destroy and the checks, so they describe the handle after the engine
  // has had a frame to carry the destruction out.
  h.Frames(1);
  EXPECT_EQ(handle.HandleTarget(), nullptr);
  EXPECT_EQ(handle.AsObject(), nullptr);
  // The text differs from the plain "none" of a handle made from null.
  EXPECT_EQ(handle.ToString(), "none (destroyed)");
  EXPECT_EQ(handle.RuntimeType(), nullptr);
}

}  // namespace
