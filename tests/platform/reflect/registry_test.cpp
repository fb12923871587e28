/*
 * Checks the type registry on small classes registered with the same macros as gameplay code. A
 * type is found by name or by C++ type, its members are looked up by name, and they are read,
 * written or called through an Instance, with Value carrying the data both ways. Static members
 * take an empty Instance, while instance members need a live owner. A refused write or call
 * returns false, puts the reason in a string and leaves the target as it was. TITLE and counter
 * are shared by the whole process, so a change made in one test can reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/level_event.h"
#include "platform/reflect/enum_names.h"
#include "platform/reflect/registration.h"
#include "tests/support/harness.h"

namespace {

using platform::Instance;
using platform::MemberKind;
using platform::TypeInfo;
using platform::TypeKind;
using platform::TypeOf;
using platform::TypeRegistry;
using platform::Value;

}  // namespace

// Test types, registered the way gameplay classes are.
enum class RtHue { Yellow, Red = 5, Violet };

// Has no component base and is registered with DH_TYPE. It stands for plain data inside a list:
// known to the registry, but not a component.
struct RtLine {
  std::string speaker;
  int mood = 0;
};

// Holds what RtDuck inherits, so that lookups through the derived type have something to find. The
// property text and the field label share one string: writing either changes both.
class RtBase : public platform::Component {
 public:
  int hp = 3;
  std::string label = "base";
  static std::string TITLE;
  virtual void Hit() { ++hits; }
  // Left out of the registration; the tests read it directly to see that Hit has run.
  int hits = 0;
  [[nodiscard]] const std::string& Text() const { return label; }
  void SetText(std::string t) { label = std::move(t); }
};
std::string RtBase::TITLE = "Title";

// Gathers one member of many shapes: constant, static, list, array, map, records, handles, event,
// optional, private fields, and methods with different parameters. The tests rely on the initial
// values, such as 42 in secret_ and Red in hue_.
class RtDuck final : public RtBase {
  // Lets the registration further down reach the private hue_ and secret_.
  DH_REFLECT_ACCESS(RtDuck);

 public:
  static constexpr int kMax = 7;
  static int counter;
  std::vector<std::string> lines;
  // Reported as "string[]", an array type, while the std::vector above is "List<string>", a
  // generic type.
  platform::Array<std::string> names;
  std::map<std::string, int> scores;
  std::vector<RtLine> records;
  platform::Ref<platform::Object> target;
  platform::Ref<RtBase> buddy;
  platform::LevelEvent<> OnCollected;
  std::optional<std::string> maybe;
  // Registered without a setter as the property hue, which makes it read-only, although the field
  // hue_ behind it can be written by its own name.
  [[nodiscard]] RtHue Hue() const { return hue_; }
  // The cast drops the fraction: Add(2, 3.5f) gives 2 + 3 = 5.
  int Add(int a, float b) { return a + static_cast<int>(b); }
  void Rename(const std::string& n) { label = n; }
  void Point(platform::Object* o) { pointed = o; }
  // The reference parameter is the point: a list of values can't bind to it, so the method is
  // listed but can't be invoked.
  void TakeOut(int& out) { out = 1; }
  static int Twice(int v) { return 2 * v; }
  // Registered together with SetCounter as the static property Count. The field counter is also
  // registered, so two names reach the same number.
  static int Counter() { return counter; }
  static void SetCounter(int v) { counter = v; }
  platform::Object* pointed = nullptr;

 private:
  RtHue hue_ = RtHue::Red;
  int secret_ = 42;
};
int RtDuck::counter = 0;

// Not default-constructible: known, but not creatable from data.
class RtNeedsArgs : public platform::Component {
 public:
  explicit RtNeedsArgs(int v) : v_(v) {}

 private:
  int v_;
};

DH_ENUM(RtHue, Yellow, Red, Violet)
DH_TYPE(RtLine, speaker, mood)
DH_COMPONENT(RtBase, platform::Component, hp, label, TITLE, Hit, (text, Text, SetText))
DH_COMPONENT(RtDuck, RtBase, kMax, counter, lines, names, scores, records, target, buddy,
             OnCollected, maybe, hue_, secret_, (hue, Hue), Add, Rename, Point, TakeOut, Twice,
             (Count, Counter, SetCounter))
DH_COMPONENT(RtNeedsArgs, platform::Component)
DH_ATTRIBUTE(RtBase, TITLE, TranslateAttribute)
DH_ATTRIBUTE(RtBase, text, TranslateAttribute, "x.[Iter]")
DH_ATTRIBUTE(RtDuck, lines, Tooltip, "the lines")

namespace {

// The expected description of one member. For a method, valueType is the return type, and canRead
// and canWrite are both false.
struct MemberCase {
  const char* name;
  MemberKind kind;
  const char* valueType;
  bool isStatic;
  bool constant;
  bool canRead;
  bool canWrite;
};

TEST(TypeRegistry, DescribesEveryKindOfMemberIncludingInheritedAndPrivateOnes) {
  const TypeInfo* duck = TypeRegistry::Find("RtDuck");
  ASSERT_NE(duck, nullptr);
  // Type names follow the registry's own spelling, not that of C++: std::string is "string",
  // std::map is "Dictionary<string, int>", and an optional string is "string?".
  const MemberCase cases[] = {
      {"hp", MemberKind::Field, "int", false, false, true, true},          // inherited
      {"secret_", MemberKind::Field, "int", false, false, true, true},     // private
      {"hue_", MemberKind::Field, "RtHue", false, false, true, true},      // private enum
      {"text", MemberKind::Property, "string", false, false, true, true},  // inherited
      {"hue", MemberKind::Property, "RtHue", false, false, true, false},   // read-only
      {"lines", MemberKind::Field, "List<string>", false, false, true, true},
      {"names", MemberKind::Field, "string[]", false, false, true, true},
      {"scores", MemberKind::Field, "Dictionary<string, int>", false, false, true, true},
      {"records", MemberKind::Field, "List<RtLine>", false, false, true, true},
      {"target", MemberKind::Field, "Ref<Object>", false, false, true, true},
      {"buddy", MemberKind::Field, "Ref<RtBase>", false, false, true, true},
      {"OnCollected", MemberKind::Field, "LevelEvent", false, false, true, true},
      {"maybe", MemberKind::Field, "string?", false, false, true, true},
      {"Hit", MemberKind::Method, "void", false, false, false, false},
      {"Add", MemberKind::Method, "int", false, false, false, false},
      {"enabled", MemberKind::Property, "bool", false, false, true, true},  // from Component
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* m = duck->FindMember(c.name);
    // Stops the test here, since the checks below go through the pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), c.name);
    EXPECT_EQ(m->Kind(), c.kind);
    ASSERT_NE(m->ValueType(), nullptr);
    EXPECT_EQ(m->ValueType()->Name(), c.valueType);
    EXPECT_EQ(m->IsStatic(), c.isStatic);
    EXPECT_EQ(m->IsConstant(), c.constant);
    EXPECT_EQ(m->CanRead(), c.canRead);
    EXPECT_EQ(m->CanWrite(), c.canWrite);
  }
  EXPECT_EQ(duck->FindMember("nothing"), nullptr);
  // Static members are not instance members, and the reverse.
  EXPECT_EQ(duck->FindMember("kMax"), nullptr);
  // hp is registered on RtBase, so this also shows that the search for statics through base types
  // doesn't pick up instance fields.
  EXPECT_EQ(duck->FindStaticMember("hp"), nullptr);
}

TEST(TypeRegistry, StaticMembersAreListedOnTheirOwnTypeAndFoundThroughDerivedOnes) {
  const TypeInfo& duck = TypeOf<RtDuck>();
  std::vector<std::string> names;
  for (const auto* m : duck.StaticMembers())
    names.push_back(m->Name());
  // The order is that of the registration line, with the instance members passed over. TITLE is
  // missing because the list holds a type's own statics, while FindStaticMember also searches the
  // bases.
  EXPECT_EQ(names, (std::vector<std::string>{"kMax", "counter", "Twice", "Count"}));

  const auto* kMax = duck.FindStaticMember("kMax");
  ASSERT_NE(kMax, nullptr);
  EXPECT_TRUE(kMax->IsConstant());
  EXPECT_TRUE(kMax->CanRead());
  EXPECT_FALSE(kMax->CanWrite());
  // An empty Instance is enough here, because a static member has no owner to look at.
  EXPECT_EQ(*kMax->Get(Instance{}).AsInt(), 7);
  std::string why;
  EXPECT_FALSE(kMax->Set(Instance{}, Value(8), why));
  EXPECT_NE(why.find("constant"), std::string::npos) << why;

  // Inherited static, read and written with no owner.
  const auto* title = duck.FindStaticMember("TITLE");
  ASSERT_NE(title, nullptr);
  // The member found through RtDuck is still the one of RtBase, not a copy made for the derived
  // type.
  EXPECT_EQ(&title->DeclaringType(), &TypeOf<RtBase>());
  EXPECT_FALSE(title->IsConstant());
  ASSERT_TRUE(title->Set(Instance{}, Value("Titulo"), why)) << why;
  EXPECT_EQ(RtBase::TITLE, "Titulo");
  // Put back by hand, because the string is shared by the whole process and would stay changed for
  // later tests.
  RtBase::TITLE = "Title";

  const auto* count = duck.FindStaticMember("Count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Kind(), MemberKind::Property);
  // The write goes through SetCounter, which is why the new value shows in counter. It stays at 5
  // after this test.
  ASSERT_TRUE(count->Set(Instance{}, Value(5), why)) << why;
  EXPECT_EQ(RtDuck::counter, 5);
  EXPECT_EQ(*count->Get(Instance{}).AsInt(), 5);
}

TEST(TypeRegistry, ReadsAndWritesMembersOnALiveComponent) {
  testing_support::EngineHarness h;
  auto& duck = h.Make("duck").AddComponent<RtDuck>();
  const Instance self = Instance::Of(duck);
  ASSERT_TRUE(self.IsLive());
  // The Instance carries the type of the component, so the lookups below need no C++ type.
  EXPECT_EQ(self.type, &TypeOf<RtDuck>());
  const TypeInfo& type = *self.type;
  std::string why;

  ASSERT_TRUE(type.FindMember("hp")->Set(self, Value(9), why)) << why;
  EXPECT_EQ(duck.hp, 9);
  EXPECT_EQ(*type.FindMember("secret_")->Get(self).AsInt(), 42);
  ASSERT_TRUE(type.FindMember("text")->Set(self, Value("quack"), why)) << why;
  EXPECT_EQ(duck.label, "quack");
  EXPECT_EQ(*type.FindMember("text")->Get(self).AsText(), "quack");
  // An enum is written by the name of its enumerator. Reading gives an enum value back, not text,
  // which the check of AsEnum below confirms.
  ASSERT_TRUE(type.FindMember("hue_")->Set(self, Value("Violet"), why)) << why;
  EXPECT_EQ(duck.Hue(), RtHue::Violet);
  // Reads through the getter what was written to the field hue_ above.
  const Value hue = type.FindMember("hue")->Get(self);
  ASSERT_NE(hue.AsEnum(), nullptr);
  EXPECT_EQ(hue.ToString(), "Violet");
  ASSERT_TRUE(type.FindMember("enabled")->Set(self, Value(false), why)) << why;
  EXPECT_FALSE(duck.Enabled());

  // Optional text: none and a value.
  EXPECT_TRUE(type.FindMember("maybe")->Get(self).IsNone());
  ASSERT_TRUE(type.FindMember("maybe")->Set(self, Value("x"), why)) << why;
  EXPECT_EQ(duck.maybe, "x");

  // A handle to the object, written and read back.
  auto& other = h.Make("other");
  // Handles are checked against the type of the Ref: an Object fits target, but not buddy, which
  // takes an RtBase.
  ASSERT_TRUE(type.FindMember("target")->Set(self, Value::Handle(&other), why)) << why;
  EXPECT_EQ(duck.target.Get(), &other);
  EXPECT_EQ(type.FindMember("target")->Get(self).AsObject(), &other);
  // A handle of the wrong type is refused.
  EXPECT_FALSE(type.FindMember("buddy")->Set(self, Value::Handle(&other), why));
  EXPECT_FALSE(duck.buddy);
}

struct BadWrite {
  const char* member;
  Value value;
  const char* reason;  // a part of the message
};

// Covers wrong kinds, numbers out of range, unknown names and members that take no value. The
// closing checks compare the duck with its starting state, so one write that slipped through would
// show.
TEST(TypeRegistry, RefusesValuesThatDoNotFitAndLeavesTheMemberAsItWas) {
  testing_support::EngineHarness h;
  auto& duck = h.Make("duck").AddComponent<RtDuck>();
  // Given content first, so that a list cleared or half filled by the refused write can be told
  // from one left alone.
  duck.lines = {"a"};
  const Instance self = Instance::Of(duck);
  // 1.5 is refused, not cut to 1, and 1 << 40 is 1099511627776, far above the 2147483647 a 32-bit
  // int holds. In the list, "ok" fits and 3 doesn't: elements count from 0, so the message names
  // element 1, and "ok" must not be kept either.
  const BadWrite cases[] = {
      {"hp", Value("nine"), "expected integer"},
      {"hp", Value(1.5), "expected integer"},
      {"hp", Value(std::int64_t{1} << 40), "out of range"},
      {"label", Value(12), "expected text"},
      {"hue_", Value("Purple"), "unknown RtHue name \"Purple\""},
      {"hue_", Value(true), "expected RtHue"},
      {"lines", Value::MakeList({Value("ok"), Value(3)}), "element 1"},
      {"hue", Value("Red"), "cannot be written"},
      {"Hit", Value(1), "not a field or property"},
      {"records", Value::MakeList({Value::MakeRecord({{"nope", Value(1)}})}),
       "has no field \"nope\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    std::string why;
    EXPECT_FALSE(self.type->FindMember(c.member)->Set(self, c.value, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_EQ(duck.hp, 3);
  EXPECT_EQ(duck.label, "base");
  EXPECT_EQ(duck.Hue(), RtHue::Red);
  EXPECT_EQ(duck.lines, std::vector<std::string>{"a"});
  EXPECT_TRUE(duck.records.empty());
}

// Reading a list gives a view, an address with a type, and not a copy. Writes through it therefore
// land in the component itself.
TEST(TypeRegistry, ListsArraysAndRecordsAreWalkedInPlaceThroughViews) {
  testing_support::EngineHarness h;
  auto& duck = h.Make("duck").AddComponent<RtDuck>();
  duck.lines = {"one", "two", "three"};
  duck.names = {"x"};
  const Instance self = Instance::Of(duck);
  std::string why;

  const Value lines = self.type->FindMember("lines")->Get(self);
  ASSERT_TRUE(lines.IsLiveView());
  const TypeInfo& listType = *lines.AsView()->type;
  EXPECT_TRUE(listType.IsGeneric());
  EXPECT_FALSE(listType.IsArray());
  ASSERT_EQ(listType.TypeArguments().size(), 1u);
  EXPECT_TRUE(listType.TypeArguments()[0]->IsText());
  ASSERT_EQ(listType.Count(lines.AsView()->address), 3u);
  // The owner is passed along with the address, and again for the records below.
  EXPECT_EQ(*listType.Element(lines.AsView()->address, 1, self).AsText(), "two");
  ASSERT_TRUE(listType.SetElement(lines.AsView()->address, 1, Value("dos"), why)) << why;
  EXPECT_EQ(duck.lines[1], "dos");
  // Three elements have the indices 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(listType.SetElement(lines.AsView()->address, 3, Value("x"), why));
  EXPECT_NE(why.find("out of range"), std::string::npos) << why;
  EXPECT_FALSE(listType.SetElement(lines.AsView()->address, 0, Value(1), why));
  EXPECT_EQ(duck.lines[0], "one");

  // The type comes from the member's description, with no value read. An array gives its element
  // through ElementType, while lists and maps use TypeArguments, for a map the key first and then
  // the value.
  const TypeInfo& arrayType = *self.type->FindMember("names")->ValueType();
  EXPECT_TRUE(arrayType.IsArray());
  EXPECT_FALSE(arrayType.IsGeneric());
  EXPECT_TRUE(arrayType.ElementType()->IsText());

  const TypeInfo& mapType = *self.type->FindMember("scores")->ValueType();
  EXPECT_TRUE(mapType.IsGeneric());
  ASSERT_EQ(mapType.TypeArguments().size(), 2u);
  EXPECT_TRUE(mapType.TypeArguments()[0]->IsText());
  EXPECT_EQ(mapType.TypeArguments()[1]->Kind(), TypeKind::Int);

  // A list of records set from data, then one record's member through its view.
  ASSERT_TRUE(self.type->FindMember("records")->Set(
      self,
      Value::MakeList({Value::MakeRecord({{"speaker", Value("dog")}}),
                       Value::MakeRecord({{"mood", Value(2)}})}),
      why))
      << why;
  // Each record named just one of its fields, so data need not give them all.
  ASSERT_EQ(duck.records.size(), 2u);
  EXPECT_EQ(duck.records[0].speaker, "dog");
  EXPECT_EQ(duck.records[1].mood, 2);
  // Taken after the list has been filled: a vector that grows may move its elements, and an
  // address from before would no longer be valid.
  const Value records = self.type->FindMember("records")->Get(self);
  const Value second = records.AsView()->type->Element(records.AsView()->address, 1, self);
  // A view of a record serves as an owner too, so its fields are reached with the same FindMember
  // and Set as those of a component.
  const Instance record = Instance::Of(second);
  ASSERT_EQ(record.type, &TypeOf<RtLine>());
  ASSERT_TRUE(record.type->FindMember("speaker")->Set(record, Value("cat"), why)) << why;
  EXPECT_EQ(duck.records[1].speaker, "cat");
}

TEST(TypeRegistry, AccessThroughADestroyedOwnerFailsWithAReason) {
  testing_support::EngineHarness h;
  auto& object = h.Make("duck");
  auto& duck = object.AddComponent<RtDuck>();
  const Instance self = Instance::Of(duck);
  // Taken while the duck is alive. The view depends on its owner and stops being live together
  // with it.
  const Value lines = self.type->FindMember("lines")->Get(self);
  h.engine.Destroy(object);
  h.Frames(1);
  EXPECT_FALSE(self.IsLive());
  EXPECT_FALSE(lines.IsLiveView());
  std::string why;
  // A failed Get returns none. That is also a valid value, for instance of an empty optional, so
  // it is why that tells the two apart.
  EXPECT_TRUE(TypeOf<RtDuck>().FindMember("hp")->Get(self, why).IsNone());
  EXPECT_NE(why.find("destroyed"), std::string::npos) << why;
  EXPECT_FALSE(TypeOf<RtDuck>().FindMember("hp")->Set(self, Value(1), why));
  // No owner at all for an instance member.
  EXPECT_TRUE(TypeOf<RtDuck>().FindMember("hp")->Get(Instance{}, why).IsNone());
  EXPECT_NE(why.find("needs an owner"), std::string::npos) << why;
}

// Arguments are converted to the parameter types before the call, and a call that can't be made
// returns false with the reason.
TEST(TypeRegistry, CallsMethodsWithConvertedArguments) {
  testing_support::EngineHarness h;
  auto& object = h.Make("duck");
  auto& duck = object.AddComponent<RtDuck>();
  const Instance self = Instance::Of(duck);
  const TypeInfo& type = *self.type;
  Value result;
  std::string why;

  const Value addArgs[] = {Value(2), Value(3.5)};
  ASSERT_TRUE(type.FindMember("Add")->Invoke(self, addArgs, result, why)) << why;
  EXPECT_EQ(*result.AsInt(), 5);
  const Value name[] = {Value("renamed")};
  ASSERT_TRUE(type.FindMember("Rename")->Invoke(self, name, result, why)) << why;
  EXPECT_EQ(duck.label, "renamed");
  // result still held the 5 from Add. A method that returns nothing sets it back to none, so no
  // old value is left to be misread.
  EXPECT_TRUE(result.IsNone());
  const Value pointed[] = {Value::Handle(&object)};
  ASSERT_TRUE(type.FindMember("Point")->Invoke(self, pointed, result, why)) << why;
  EXPECT_EQ(duck.pointed, &object);
  // Hit is registered on RtBase and called here through the derived type, with an empty list of
  // arguments.
  ASSERT_TRUE(type.FindMember("Hit")->Invoke(self, {}, result, why)) << why;
  EXPECT_EQ(duck.hits, 1);
  const Value four[] = {Value(4)};
  ASSERT_TRUE(type.FindStaticMember("Twice")->Invoke(Instance{}, four, result, why)) << why;
  EXPECT_EQ(*result.AsInt(), 8);

  // Reuses the single argument of Twice as a call with one argument too few.
  EXPECT_FALSE(type.FindMember("Add")->Invoke(self, four, result, why));
  EXPECT_NE(why.find("takes 2 arguments, got 1"), std::string::npos) << why;
  // The first value is the one that doesn't fit. Arguments are numbered from 1 in the message,
  // unlike list elements, which are numbered from 0.
  const Value wrong[] = {Value("two"), Value(1)};
  EXPECT_FALSE(type.FindMember("Add")->Invoke(self, wrong, result, why));
  EXPECT_NE(why.find("argument 1"), std::string::npos) << why;
  // An out-parameter cannot be filled from values: the method is known but not callable.
  EXPECT_FALSE(type.FindMember("TakeOut")->CanInvoke());
}

TEST(TypeRegistry, TypesByNameCreationAndTheGameModule) {
  const TypeInfo* duck = TypeRegistry::Find("RtDuck");
  ASSERT_NE(duck, nullptr);
  EXPECT_TRUE(duck->IsComponent());
  EXPECT_TRUE(duck->DerivesFrom(TypeOf<RtBase>()));
  EXPECT_FALSE(TypeOf<RtBase>().DerivesFrom(*duck));
  ASSERT_TRUE(duck->CanCreate());
  // Makes a component from the type description alone, without an object to hold it. The cast
  // confirms that the result is the derived class.
  auto made = duck->Create();
  EXPECT_NE(dynamic_cast<RtDuck*>(made.get()), nullptr);
  EXPECT_FALSE(TypeOf<RtNeedsArgs>().CanCreate());
  EXPECT_FALSE(TypeOf<RtLine>().IsComponent());

  // Lists the registered game types sorted by name. The platform's own Object and Component are
  // left out here, yet Find still knows them.
  const auto game = TypeRegistry::GameTypes();
  auto has = [&](const char* name) {
    return std::any_of(game.begin(), game.end(),
                       [&](const TypeInfo* t) { return t->Name() == name; });
  };
  EXPECT_TRUE(has("RtDuck"));
  EXPECT_TRUE(has("RtHue"));
  EXPECT_TRUE(has("RtLine"));
  EXPECT_FALSE(has("Object"));
  EXPECT_FALSE(has("Component"));
  EXPECT_TRUE(std::is_sorted(game.begin(), game.end(), [](const TypeInfo* a, const TypeInfo* b) {
    return a->Name() < b->Name();
  }));
  EXPECT_NE(TypeRegistry::Find("Object"), nullptr);
  EXPECT_NE(TypeRegistry::Find("Component"), nullptr);
  EXPECT_TRUE(TypeOf<std::string>().IsText());
  // A list of text isn't text itself; IsText looks at the type and not at its elements.
  EXPECT_FALSE(TypeOf<std::vector<std::string>>().IsText());
}

TEST(TypeRegistry, RunTimeTypeOfValues) {
  testing_support::EngineHarness h;
  auto& object = h.Make("duck");
  auto& duck = object.AddComponent<RtDuck>();
  // Seen through the base type, so that the checks below pass only if the dynamic type is used.
  platform::Component& asBase = duck;
  EXPECT_EQ(Value::Handle(&asBase).RuntimeType(), &TypeOf<RtDuck>());
  EXPECT_EQ(Value::Handle(&object).RuntimeType(), &TypeOf<platform::Object>());
  EXPECT_EQ(Value("t").RuntimeType(), &TypeOf<std::string>());
  EXPECT_EQ(Value(3).RuntimeType(), &TypeOf<int>());
  // A none value has no type, so callers have to expect a null pointer here.
  EXPECT_EQ(Value().RuntimeType(), nullptr);
  // A component is printed with the name of the object it sits on, an object with its own name.
  EXPECT_EQ(Value::Handle(&asBase).ToString(), "RtDuck(on duck)");
  EXPECT_EQ(Value::Handle(&object).ToString(), "Object(duck)");
}

// Known to the registry only as a referred-to type (an entry without a registration).
class RtUnlisted : public platform::Component {};

TEST(TypeRegistry, TheTypeOfATargetIsItsDynamicTypeHoweverOftenAndInWhateverOrderAsked) {
  testing_support::EngineHarness h;
  auto& object = h.Make("mixed");
  platform::Component& base = object.AddComponent<RtBase>();
  platform::Component& duck = object.AddComponent<RtDuck>();
  // RtNeedsArgs can't be created from data, but code can still add it by passing the constructor's
  // argument.
  platform::Component& needsArgs = object.AddComponent<RtNeedsArgs>(4);
  platform::Component& unlisted = object.AddComponent<RtUnlisted>();
  (void)TypeOf<RtUnlisted>();  // the entry exists, unregistered
  // Neighbours differ in type, so an answer carried over from the previous question would be
  // wrong. The duck ends one round and starts the next, which also asks for the same type twice in
  // a row. The unlisted component must give null, not the type of its base.
  const std::vector<std::pair<const platform::Trackable*, const TypeInfo*>> asked = {
      {&duck, &TypeOf<RtDuck>()},
      {&base, &TypeOf<RtBase>()},
      {&unlisted, nullptr},
      {&object, &TypeOf<platform::Object>()},
      {&needsArgs, &TypeOf<RtNeedsArgs>()},
      {&duck, &TypeOf<RtDuck>()},
  };
  for (int round = 0; round < 3; ++round) {
    for (const auto& [target, type] : asked) {
      EXPECT_EQ(TypeRegistry::TypeOf(*target), type) << "round " << round;
    }
  }
}

// Attributes belong to the member, so one attached on RtBase is also found when the member is
// looked up through RtDuck.
TEST(TypeRegistry, AttributesWithOptionalArgumentsAreFoundAlsoWhenInherited) {
  const auto* title = TypeOf<RtDuck>().FindStaticMember("TITLE");
  ASSERT_NE(title, nullptr);
  const auto* marker = title->FindAttribute("TranslateAttribute");
  ASSERT_NE(marker, nullptr);
  // Registered without an argument, which is kept apart from an argument that is present, as on
  // text below.
  EXPECT_FALSE(marker->argument.has_value());

  const auto* text = TypeOf<RtDuck>().FindMember("text");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->FindAttribute("TranslateAttribute"), nullptr);
  EXPECT_EQ(text->FindAttribute("TranslateAttribute")->argument, "x.[Iter]");

  // The search goes by the attribute's name: lines has an attribute, but a different one.
  EXPECT_EQ(TypeOf<RtDuck>().FindMember("lines")->FindAttribute("TranslateAttribute"), nullptr);
  ASSERT_NE(TypeOf<RtDuck>().FindMember("lines")->FindAttribute("Tooltip"), nullptr);
  EXPECT_EQ(TypeOf<RtDuck>().FindMember("hp")->FindAttribute("TranslateAttribute"), nullptr);
}

// RtHue has gaps: Yellow is 0, Red is set to 5, and Violet follows with 6.
TEST(EnumNames, ConvertBothWaysAndPrintNumbersWithoutAName) {
  EXPECT_EQ(platform::EnumName(RtHue::Red), "Red");
  EXPECT_EQ(platform::EnumName(RtHue::Violet), "Violet");
  // No enumerator has the value 3, so the number itself is printed.
  EXPECT_EQ(platform::EnumName(static_cast<RtHue>(3)), "3");
  EXPECT_EQ(platform::EnumFromName<RtHue>("Violet"), RtHue::Violet);
  // Names have to match in case as well. An unknown name gives an empty optional, not a default
  // enumerator.
  EXPECT_EQ(platform::EnumFromName<RtHue>("violet"), std::nullopt);
  EXPECT_EQ(platform::EnumFromName<RtHue>(""), std::nullopt);
  const TypeInfo& hue = TypeOf<RtHue>();
  ASSERT_EQ(hue.Enumerators().size(), 3u);
  EXPECT_EQ(hue.Enumerators()[1].value, 5);
  EXPECT_EQ(hue.Enumerators()[2].value, 6);
  EXPECT_EQ(platform::EnumName(platform::LoadSceneMode::Additive), "Additive");
}

// The text begins with the type that declares the member, so hp asked for through RtDuck still
// reads "RtBase.hp". Fields show their type, and methods their return and parameter types.
TEST(MemberInfo, TextFormsNameTheMember) {
  EXPECT_EQ(TypeOf<RtDuck>().FindMember("hp")->ToString(), "RtBase.hp (field int)");
  EXPECT_EQ(TypeOf<RtDuck>().FindStaticMember("kMax")->ToString(),
            "RtDuck.kMax (static constant int)");
  EXPECT_EQ(TypeOf<RtDuck>().FindMember("Add")->ToString(), "RtDuck.Add (method int(int, float))");
}

}  // namespace
