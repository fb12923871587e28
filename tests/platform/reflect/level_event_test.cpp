/*
 * Raises level events and checks which bound calls run, in what order and with which arguments. A
 * binding is a list of records that goes in through the reflected event field, as level data
 * would, and the receivers log what reaches them. The two DH_COMPONENT lines come before the tests
 * because fields and methods are looked up by their registered names. Refused bindings are checked
 * by the message they leave and by the event they leave unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/level_event.h"
#include "platform/reflect/registration.h"
#include "tests/support/harness.h"

namespace {

using platform::LevelEvent;
using platform::TypeOf;
using platform::Value;

}  // namespace

class EvReceiver : public platform::Component {
 public:
  // Methods append their name and argument as one text, so a single comparison checks the method,
  // the argument and the order.
  std::vector<std::string> calls;
  float level = 0;
  void Ping() { calls.push_back("Ping"); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  // The log entry leaves out the number; the tests compare level itself as a float.
  void SetLevel(float v) {
    level = v;
    calls.push_back("SetLevel");
  }
  void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
  // Can't be bound: a bound call carries at most one argument. The test of refused calls relies on
  // that.
  void Two(int, int) {}
  // Process-wide, like the game's state switches that level data binds to buttons.
  static inline std::vector<std::string> staticCalls;
  // The log it writes to outlives the fixture, so a test has to clear staticCalls before it
  // compares the contents.
  static void Reset() { staticCalls.push_back("Reset"); }
  static void Raise(int by) { staticCalls.push_back("Raise " + std::to_string(by)); }
};

class EvSender : public platform::Component {
 public:
  LevelEvent<> OnPlain;
  LevelEvent<float> OnValue;
  LevelEvent<std::string> OnText;
};

DH_COMPONENT(EvReceiver, platform::Component, level, Ping, Say, SetLevel, Count, Two, Reset, Raise)
DH_COMPONENT(EvSender, platform::Component, OnPlain, OnValue, OnText)

namespace {

// Without "arg", the method gets the value the event raises, or nothing if it has no parameter.
Value Call(platform::Trackable* target, const char* method) {
  return Value::MakeRecord({{"target", Value::Handle(target)}, {"method", Value(method)}});
}
// The mere presence of "arg" counts: a method without parameters is refused when it is given one.
Value Call(platform::Trackable* target, const char* method, Value arg) {
  return Value::MakeRecord(
      {{"target", Value::Handle(target)}, {"method", Value(method)}, {"arg", std::move(arg)}});
}

// Members are built in the order they are declared, so the harness has to stay first: the objects
// come from it and the components from the objects. Once a test has destroyed b and run a frame,
// second must not be touched.
struct EventFixture : ::testing::Test {
  testing_support::EngineHarness h;
  platform::Object& a = h.Make("a");
  platform::Object& b = h.Make("b");
  EvSender& sender = a.AddComponent<EvSender>();
  EvReceiver& first = a.AddComponent<EvReceiver>();
  EvReceiver& second = b.AddComponent<EvReceiver>();

  // Replaces the event's whole list of calls, or returns false with the reason in why and keeps
  // the list it had. The result of FindMember is used unchecked, so field has to be a registered
  // name.
  bool Bind(const char* field, Value calls, std::string& why) {
    const auto self = platform::Instance::Of(sender);
    return TypeOf<EvSender>().FindMember(field)->Set(self, calls, why);
  }
};

TEST_F(EventFixture, EmptyEventDoesNothing) {
  EXPECT_TRUE(sender.OnPlain.Empty());
  sender.OnPlain.Invoke();
  sender.OnValue.Invoke(1.0f);
  EXPECT_TRUE(first.calls.empty());
}

TEST_F(EventFixture, BoundCallsRunInDataOrderWithFixedOrRaisedArguments) {
  std::string why;
  ASSERT_TRUE(Bind("OnPlain",
                   Value::MakeList({Call(&second, "Ping"), Call(&first, "Say", Value("hi")),
                                    Call(&b, "SetActive", Value(false))}),
                   why))
      << why;
  ASSERT_EQ(sender.OnPlain.Calls().size(), 3u);
  EXPECT_EQ(sender.OnPlain.Calls()[0].description, "EvReceiver.Ping on b");
  sender.OnPlain.Invoke();
  EXPECT_EQ(second.calls, std::vector<std::string>{"Ping"});
  EXPECT_EQ(first.calls, std::vector<std::string>{"Say hi"});
  EXPECT_FALSE(b.ActiveSelf());

  // The raised float reaches a float method; a fixed argument wins over it; an int method
  // cannot take a raised float; a method without parameters ignores it.
  ASSERT_TRUE(Bind("OnValue",
                   Value::MakeList({Call(&first, "SetLevel"), Call(&second, "SetLevel", Value(9)),
                                    Call(&first, "Ping")}),
                   why))
      << why;
  // The fixed 9 is an integer and arrives as 9.0f. It reaches second although the first event has
  // switched b off, so an inactive object doesn't stop a bound call.
  sender.OnValue.Invoke(0.25f);
  EXPECT_FLOAT_EQ(first.level, 0.25f);
  EXPECT_FLOAT_EQ(second.level, 9.0f);
  EXPECT_EQ(first.calls.back(), "Ping");
}

TEST_F(EventFixture, StaticMethodsOfTheTargetsTypeCanBeBound) {
  EvReceiver::staticCalls.clear();
  std::string why;
  ASSERT_TRUE(Bind("OnPlain",
                   Value::MakeList({Call(&first, "Reset"), Call(&second, "Raise", Value(3))}), why))
      << why;
  // Raise takes an int and the event passes a float. The binding is accepted because the fixed 1
  // is used in place of the raised 0.5.
  ASSERT_TRUE(Bind("OnValue", Value::MakeList({Call(&first, "Raise", Value(1))}), why)) << why;
  sender.OnPlain.Invoke();
  sender.OnValue.Invoke(0.5f);
  EXPECT_EQ(EvReceiver::staticCalls, (std::vector<std::string>{"Reset", "Raise 3", "Raise 1"}));
  // Their arguments are checked like those of instance methods.
  EXPECT_FALSE(Bind("OnPlain", Value::MakeList({Call(&first, "Raise")}), why));
  EXPECT_NE(why.find("takes one argument (int): give \"arg\""), std::string::npos) << why;
  EXPECT_FALSE(Bind("OnPlain", Value::MakeList({Call(&first, "Reset", Value(1))}), why));
  EXPECT_NE(why.find("takes no argument"), std::string::npos) << why;
  // Like any bound call, one on a destroyed target is skipped.
  EvReceiver::staticCalls.clear();
  h.engine.Destroy(b);
  h.Frames(1);
  // The two refused bindings left the earlier list in place. Reset on first still runs, while
  // "Raise 3" is dropped with b, although a static method needs no object to run.
  sender.OnPlain.Invoke();
  EXPECT_EQ(EvReceiver::staticCalls, std::vector<std::string>{"Reset"});
}

TEST_F(EventFixture, CallsOnDestroyedTargetsAreSkipped) {
  std::string why;
  // The call on the object to be destroyed comes first, so the test also shows that skipping it
  // doesn't end the list.
  ASSERT_TRUE(Bind("OnPlain", Value::MakeList({Call(&second, "Ping"), Call(&first, "Ping")}), why))
      << why;
  h.engine.Destroy(b);
  h.Frames(1);
  sender.OnPlain.Invoke();
  EXPECT_EQ(first.calls, std::vector<std::string>{"Ping"});
}

TEST_F(EventFixture, CodeListenersRunAfterBoundCalls) {
  std::string why;
  ASSERT_TRUE(Bind("OnText", Value::MakeList({Call(&first, "Say")}), why)) << why;
  // The listener notes the last call on first at the moment it is heard. "Say yo|yo" is therefore
  // possible only if the bound Say has already run.
  std::vector<std::string> heard;
  sender.OnText.AddListener(this,
                            [&](std::string s) { heard.push_back(first.calls.back() + "|" + s); });
  sender.OnText.AddListener(&second, &EvReceiver::Say);
  sender.OnText.Invoke("yo");
  EXPECT_EQ(heard, std::vector<std::string>{"Say yo|yo"});
  EXPECT_EQ(second.calls, std::vector<std::string>{"Say yo"});
  // Removal takes the same owner and method that were given when adding; the lambda goes by its
  // owner alone.
  sender.OnText.RemoveListener(&second, &EvReceiver::Say);
  sender.OnText.RemoveListener(this);
  sender.OnText.Invoke("again");
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(second.calls.size(), 1u);
}

struct BadCall {
  const char* event;
  const char* method;
  // Tells a call without "arg" from one whose "arg" holds a none value.
  bool withArg;
  Value arg;
  const char* reason;
};

TEST_F(EventFixture, CallsThatCannotBeMadeAreRefusedWithAReason) {
  // Count appears twice because it fails in two ways: a fixed text isn't an integer, and a raised
  // float doesn't fit an int parameter.
  const BadCall cases[] = {
      {"OnPlain", "Pong", false, Value(), "has no method \"Pong\""},
      {"OnPlain", "Ping", true, Value(1), "takes no argument"},
      {"OnPlain", "Say", false, Value(), "takes one argument (string): give \"arg\""},
      {"OnPlain", "Count", true, Value("many"), "\"arg\": expected integer"},
      {"OnPlain", "Two", true, Value(1), "at most one"},
      {"OnValue", "Count", false, Value(), "takes int, but the event passes float"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string why;
    Value call = c.withArg ? Call(&first, c.method, c.arg) : Call(&first, c.method);
    EXPECT_FALSE(Bind(c.event, Value::MakeList({call}), why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_TRUE(sender.OnPlain.Calls().empty());
  EXPECT_TRUE(sender.OnValue.Calls().empty());
}

}  // namespace
