/*
 * Writes small scene and template files into a temporary data folder and sends them through the
 * loader along two paths: the engine loads or instantiates them and the resulting objects are
 * inspected, or the loader checks them and its error lines are compared word for word. The
 * component types below give the files something to fill in and record the calls they receive. The
 * loader keeps what it has prepared, so a test that rewrites a file under the same name must clear
 * the cache to see the new text. Counters and call lists that are static outlive a test and need a
 * starting value or a clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/level_event.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"
#include "platform/ui/rect_layout.h"
#include "platform/scene/scene_loader.h"
#include "tests/platform/scene/scene_fixture.h"
#include "tests/support/harness.h"

// Components of the fixtures, registered like gameplay components.
enum class LdHue { Yellow, Red, Violet = 6 };

// Element type of `script`. It shows that fields are read and reported inside a struct inside a
// list, as in `script[0].who`.
struct LdLine {
  std::string who;
  int times = 0;
};

// Carries a field of nearly every kind a scene file can fill, and methods that level events can
// call. The methods write down what reached them, so a test can check the order and the arguments
// of calls. Initial values are what remains when a file leaves a field out.
class LdProbe : public platform::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  LdHue hue = LdHue::Yellow;
  platform::Vec2 size{0};
  platform::Vec3 offset{0};
  platform::Color tint;
  platform::Rect area;
  std::vector<std::string> lines;
  platform::Array<int> steps;
  std::vector<LdLine> script;
  platform::Ref<platform::Object> target;
  platform::Ref<LdProbe> other;
  // Filled from a list of calls, each with a target, a method name and, where the method takes
  // one, an argument fixed in the file.
  platform::LevelEvent<> OnFire;
  // Has a value of its own to pass on: invoked with 0.5 it gives `Level` 0.5, unless the file
  // fixes an argument for the call.
  platform::LevelEvent<float> OnLevel;

  // What Awake saw: fields and references are set before any component wakes.
  std::string seenAtAwake;
  // Counts over the whole process and is not reset, so tests compare it with a value taken just
  // before the load.
  static inline int awakened = 0;
  void Awake() override {
    ++awakened;
    // Reads another component's label on purpose: the text comes out right only if that component
    // already exists and has its fields when this one wakes.
    seenAtAwake = label + "|" + (other ? other->label : std::string("none"));
  }
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void Shout(const std::string& s) { calls.push_back("Shout " + s); }
  // std::to_string writes a float with six decimals, hence "Level 0.500000" in the expectations.
  void Level(float v) { calls.push_back("Level " + std::to_string(v)); }
  // Process-wide, like the game's state switches bound to buttons.
  static inline std::vector<std::string> staticCalls;
  static void Reset() { staticCalls.push_back("Reset"); }
  static void Raise(int by) { staticCalls.push_back("Raise " + std::to_string(by)); }
};

// A component unrelated to LdProbe. References that ask for an LdProbe must refuse it, and its
// integer field is fed 5.0 to see a whole-valued float accepted.
class LdPlain : public platform::Component {
 public:
  int n = 0;
};

// Handles inside lists, maps and structs, for the order in which a copy resolves them.
struct LdLink {
  platform::Ref<platform::Object> to;
  int weight = 0;
};
// Puts object and component handles into the containers a field can have. When the loader copies
// such a component for a scene, the handles must be matched with their targets in a fixed order,
// and one slip would shift the ones after it.
class LdLinks : public platform::Component {
 public:
  std::vector<platform::Ref<platform::Object>> chain;
  // The map iterates by key and not in the order of the file, so "first" comes before "second"
  // even when the file writes them the other way round.
  std::map<std::string, platform::Ref<LdProbe>> named;
  std::vector<LdLink> links;
  platform::LevelEvent<> OnPing;
};

// The numbers jump from Red, 1, to Violet, 6. That gap gives a test a value, 4, which is in range
// but belongs to no name.
DH_ENUM(LdHue, Yellow, Red, Violet)
DH_TYPE(LdLine, who, times)
DH_COMPONENT(LdProbe, platform::Component, flag, count, speed, label, hue, size, offset, tint, area,
             lines, steps, script, target, other, OnFire, OnLevel, Ping, Shout, Level, Reset, Raise)
DH_COMPONENT(LdPlain, platform::Component, n)
DH_TYPE(LdLink, to, weight)
DH_COMPONENT(LdLinks, platform::Component, chain, named, links, OnPing)

namespace {

using platform::Object;

std::vector<std::string> Errors(platform::SceneLoader& loader, const char* name) {
  return loader.CheckScene(name);
}

// Connects a loader on the temporary folder to an engine. Member order matters: `loader` is built
// from data.Root(), so `data` comes first. Destruction runs backwards, so the harness, whose
// engine was given a pointer to the loader, goes before the loader, and the folder goes last.
struct LoaderFixture : ::testing::Test {
  TempData data;
  platform::SceneLoader loader{data.Root()};
  testing_support::EngineHarness h;
  LoaderFixture() { h.engine.SetSceneSource(&loader); }

  // Looks up by object name. An object written without a "name" goes by its id, which is why tests
  // below can find "first" or "hub".
  Object* Find(const char* name) { return h.engine.FindObject(name); }
};

// Mixes the notations a field accepts: vectors as lists or as x, y, z objects, a colour as hex
// text or as three numbers, an enum by name or by number. "probe" refers to its own child and to
// "second", both written after the reference, so references cannot be settled while reading from
// top to bottom.
constexpr const char* kFullScene = R"({
  "objects": [
    {
      "id": "probe", "name": "Probe", "tag": "Player", "layer": "UI",
      "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": {"x": 2, "y": 2, "z": 2}},
      "components": [
        {"type": "LdProbe", "fields": {
          "flag": true, "count": -7, "speed": 2.5, "label": "first", "hue": "Violet",
          "size": [3, 4], "offset": {"x": 1, "y": 0, "z": -1},
          "tint": "#FF000080", "area": [0, 0, 10, 20],
          "lines": ["a", "b", "c"], "steps": [1, 2, 3],
          "script": [{"who": "dog", "times": 2}, {"who": "cat"}],
          "target": {"ref": "hidden"},
          "other": {"ref": "second"},
          "OnFire": [
            {"target": {"ref": "second", "component": "LdProbe"}, "method": "Shout", "arg": "hey"},
            {"target": {"ref": "hidden"}, "method": "SetActive", "arg": true},
            {"target": {"ref": "probe", "component": "LdProbe"}, "method": "Ping"}
          ],
          "OnLevel": [{"target": {"ref": "second", "component": "LdProbe"}, "method": "Level"}]
        }},
        {"type": "LdPlain", "enabled": false, "fields": {"n": 5.0}}
      ],
      "children": [
        {"id": "hidden", "name": "Hidden", "active": false,
         "components": [{"type": "LdPlain"}]}
      ]
    },
    {"id": "second", "name": "Second",
     "components": [{"type": "LdProbe", "fields": {"label": "second", "hue": 1, "tint": [0, 1, 0]}}]},
    {"id": "ui", "name": "Button", "rect": {"anchorMin": [0, 0], "sizeDelta": [160, 30]}}
  ]
})";

TEST_F(LoaderFixture, LoadsObjectsComponentsAndFieldsOfEveryKind) {
  data.Scene("Full", kFullScene);
  // The log lines are attached because a refused load returns only false here; the reasons are in
  // the log.
  ASSERT_TRUE(h.engine.LoadSceneNow("Full")) << testing::PrintToString(h.log.Lines());

  Object* probeObject = Find("Probe");
  ASSERT_NE(probeObject, nullptr);
  EXPECT_EQ(probeObject->Tag(), "Player");
  // The file says "UI"; the loader turns the layer's name into its number.
  EXPECT_EQ(probeObject->Layer(), 5);
  EXPECT_EQ(probeObject->LocalPosition(), platform::Vec3(1, 2, 3));
  // The angle went from degrees to a quaternion and back, so it is compared with a tolerance,
  // unlike the position and scale.
  EXPECT_NEAR(platform::EulerFromQuat(probeObject->LocalRotation()).y, 90.0f, 1e-3f);
  EXPECT_EQ(probeObject->LocalScale(), platform::Vec3(2));

  auto* probe = probeObject->GetComponent<LdProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->count, -7);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->label, "first");
  EXPECT_EQ(probe->hue, LdHue::Violet);
  EXPECT_EQ(probe->size, platform::Vec2(3, 4));
  EXPECT_EQ(probe->offset, platform::Vec3(1, 0, -1));
  EXPECT_FLOAT_EQ(probe->tint.r, 1.0f);
  EXPECT_FLOAT_EQ(probe->tint.g, 0.0f);
  // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502, not exactly
  // one half.
  EXPECT_NEAR(probe->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(probe->area, (platform::Rect{0, 0, 10, 20}));
  EXPECT_EQ(probe->lines, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(probe->steps, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(probe->script.size(), 2u);
  EXPECT_EQ(probe->script[0].who, "dog");
  EXPECT_EQ(probe->script[0].times, 2);
  EXPECT_EQ(probe->script[1].who, "cat");

  Object* hidden = probeObject->FindChild("Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->ActiveSelf());
  EXPECT_EQ(probe->target.Get(), hidden);
  Object* secondObject = Find("Second");
  ASSERT_NE(secondObject, nullptr);
  auto* second = secondObject->GetComponent<LdProbe>();
  EXPECT_EQ(probe->other.Get(), second);
  // Given as the number 1, where the other probe names its enumerator.
  EXPECT_EQ(second->hue, LdHue::Red);
  // Three numbers leave the alpha out, and it becomes 1, fully opaque.
  EXPECT_EQ(second->tint, (platform::Color{0, 1, 0, 1}));

  auto* plain = probeObject->GetComponent<LdPlain>();
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->Enabled());
  // Written as 5.0. A float without a fraction is taken for an int field, while 1.5 is an error in
  // the bad-data cases below.
  EXPECT_EQ(plain->n, 5);

  auto* rect = Find("Button")->GetComponent<platform::RectLayout>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMin, platform::Vec2(0, 0));
  EXPECT_EQ(rect->anchorMax, platform::Vec2(0.5f, 0.5f));  // not given: as created
  EXPECT_EQ(rect->sizeDelta, platform::Vec2(160, 30));

  // Level-bound events reach components and objects, in data order.
  probe->OnFire.Invoke();
  EXPECT_EQ(second->calls, std::vector<std::string>{"Shout hey"});
  EXPECT_TRUE(hidden->ActiveSelf());
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Ping"});
  // The entry has no "arg", so the event's value goes through to the method.
  probe->OnLevel.Invoke(0.5f);
  EXPECT_EQ(second->calls.back(), "Level 0.500000");
}

TEST_F(LoaderFixture, ComponentsWakeOnceEveryFieldAndReferenceIsSet) {
  // "first" refers forward to an object written after it.
  data.Scene("Wake", R"({"objects": [
    {"id": "first", "components": [{"type": "LdProbe", "fields": {"label": "1", "other": {"ref": "last"}}}]},
    {"id": "last", "components": [{"type": "LdProbe", "fields": {"label": "2"}}]}
  ]})");
  ASSERT_TRUE(h.engine.LoadSceneNow("Wake")) << testing::PrintToString(h.log.Lines());
  // "1|2" needs the label of `last` to be set before `first` wakes. Waking components while
  // reading the file would give "1|none" or an empty second half.
  EXPECT_EQ(Find("first")->GetComponent<LdProbe>()->seenAtAwake, "1|2");
  EXPECT_EQ(Find("last")->GetComponent<LdProbe>()->seenAtAwake, "2|none");
}

TEST_F(LoaderFixture, HandlesInsideListsMapsAndStructsPointAtTheObjectsTheyName) {
  // Null handles sit between named ones: each handle must still get its own target.
  data.Template("Pair", R"({"objects": [
    {"id": "pairRoot", "components": [{"type": "LdLinks", "fields": {
       "chain": [{"ref": "pairLeaf"}, null, {"ref": "pairRoot"}]}}],
     "children": [{"id": "pairLeaf"}]}
  ]})");
  // The hub mixes handles that are null, left out and set, in a list, a map and a list of structs,
  // together with the targets of two event calls. The objects it names come later in the file, and
  // one of them is a template instance.
  data.Scene("Links", R"({"objects": [
    {"id": "hub", "components": [{"type": "LdLinks", "fields": {
       "chain": [null, {"ref": "b"}, {"ref": "a"}, null, {"ref": "pair"}],
       "named": {"second": {"ref": "p2"}, "first": {"ref": "p1"}, "none": null},
       "links": [{"to": {"ref": "a"}, "weight": 1}, {"weight": 2}, {"to": null}, {"to": {"ref": "b"}}],
       "OnPing": [{"target": {"ref": "p2", "component": "LdProbe"}, "method": "Shout", "arg": "x"},
                  {"target": {"ref": "a"}, "method": "SetActive", "arg": false}]}}]},
    {"id": "a"}, {"id": "b"},
    {"id": "p1", "components": [{"type": "LdProbe", "fields": {"label": "p1"}}]},
    {"id": "p2", "components": [{"type": "LdProbe", "fields": {"label": "p2"}}]},
    {"id": "pair", "template": "Pair"}
  ]})");
  ASSERT_TRUE(h.engine.LoadSceneNow("Links")) << testing::PrintToString(h.log.Lines());
  Object* a = Find("a");
  Object* b = Find("b");
  // The instance has the id "pair" in the scene but no "name" there, so its name comes from the
  // template's root, "pairRoot".
  Object* pair = Find("pairRoot");
  ASSERT_TRUE(a && b && pair);
  auto* hub = Find("hub")->GetComponent<LdLinks>();
  ASSERT_NE(hub, nullptr);
  ASSERT_EQ(hub->chain.size(), 5u);
  EXPECT_EQ(hub->chain[0].Get(), nullptr);
  EXPECT_EQ(hub->chain[1].Get(), b);
  EXPECT_EQ(hub->chain[2].Get(), a);
  EXPECT_EQ(hub->chain[3].Get(), nullptr);
  // A reference to the instance's id leads to the root object of the copy.
  EXPECT_EQ(hub->chain[4].Get(), pair);
  EXPECT_EQ(hub->named.at("first")->label, "p1");
  EXPECT_EQ(hub->named.at("second")->label, "p2");
  EXPECT_FALSE(hub->named.at("none"));
  ASSERT_EQ(hub->links.size(), 4u);
  EXPECT_EQ(hub->links[0].to.Get(), a);
  EXPECT_EQ(hub->links[0].weight, 1);
  // Leaving `to` out and writing null for it both end as an empty handle, and neither takes the
  // target of the next entry.
  EXPECT_FALSE(hub->links[1].to);
  EXPECT_EQ(hub->links[1].weight, 2);
  EXPECT_FALSE(hub->links[2].to);
  EXPECT_EQ(hub->links[3].to.Get(), b);
  // Event targets are resolved along with the handles, so the calls also prove that the lists
  // before them did not shift anything: the text reaches p2 and not p1.
  hub->OnPing.Invoke();
  EXPECT_EQ(Find("p2")->GetComponent<LdProbe>()->calls, std::vector<std::string>{"Shout x"});
  EXPECT_FALSE(a->ActiveSelf());

  // Inside the template copy, handles point into the copy.
  auto* inner = pair->GetComponent<LdLinks>();
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->chain.size(), 3u);
  EXPECT_EQ(inner->chain[0].Get(), pair->FindChild("pairLeaf"));
  EXPECT_EQ(inner->chain[1].Get(), nullptr);
  EXPECT_EQ(inner->chain[2].Get(), pair);
}

TEST_F(LoaderFixture, ARepeatedKeyIsAnErrorAndKeyOrderDoesNotChangeTheReport) {
  data.Scene("Twice", R"({"objects": [
    {"id": "p", "components": [{"type": "LdProbe", "fields": {"count": 1, "label": "x", "count": 2}}]}
  ]})");
  // The unchanged count shows that the scene was refused before any LdProbe of it woke.
  const int awakeBefore = LdProbe::awakened;
  EXPECT_FALSE(h.engine.LoadSceneNow("Twice"));
  EXPECT_EQ(LdProbe::awakened, awakeBefore);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error,
                             "scenes/Twice.json: object p: components[0].fields: duplicate key "
                             "\"count\""));

  // Deep inside a value: found without recursing, the way down cut short.
  const std::string open(100000, '['), close(100000, ']');
  data.Scene("DeepTwice", R"({"objects": [{"id": "a", "components": [{"type": "LdProbe",
      "fields": {"label": )" + open +
                              R"({"x": 1, "x": 2})" + close + "}}]}]}");
  // One value brings two independent lines: the field has the wrong kind, and a key is repeated
  // far down inside it. The search for repeated keys goes on although the field itself is refused.
  const auto deepErrors = Errors(loader, "DeepTwice");
  ASSERT_EQ(deepErrors.size(), 2u) << testing::PrintToString(deepErrors);
  EXPECT_EQ(deepErrors[0],
            "scenes/DeepTwice.json: object a: field LdProbe.label: expected text, got a list");
  // The reported path keeps the first 60 list steps and drops the remaining 99940, so the message
  // stays readable however deep the value is.
  std::string cut = "components[0].fields.label";
  for (int i = 0; i < 60; ++i)
    cut += "[0]";
  EXPECT_EQ(deepErrors[1], "scenes/DeepTwice.json: object a: " + cut + ": duplicate key \"x\"");

  // The same problems written in two orders give the same lines in the same order.
  data.Scene("Order1", R"({"objects": [{"id": "a", "zz": 1, "components": [{"type": "LdProbe",
      "fields": {"speed": "x", "count": "y", "OnFire": 3, "speed": "x"}}], "aa": 2, "zz": 1}]})");
  data.Scene("Order2", R"({"objects": [{"aa": 2, "zz": 1, "components": [{"fields": {"OnFire": 3,
      "speed": "x", "count": "y", "speed": "x"}, "type": "LdProbe"}], "id": "a", "zz": 1}]})");
  const auto first = Errors(loader, "Order1");
  ASSERT_EQ(first.size(), 7u) << testing::PrintToString(first);
  std::vector<std::string> second = Errors(loader, "Order2");
  // The lines differ in the file name, which both texts put first. After the swap the two lists
  // can be compared whole, order included.
  for (auto& line : second)
    line.replace(line.find("Order2"), 6, "Order1");
  EXPECT_EQ(first, second);
}

// The root's reference points at its own child's component. With two copies around, a reference
// that was resolved once for the template would show up as pointing into the wrong copy.
constexpr const char* kPanelTemplate = R"({"objects": [
  {"id": "root", "name": "Panel", "transform": {"position": [0, 5, 0]},
   "components": [{"type": "LdProbe", "fields": {"label": "panel", "other": {"ref": "inner"}}}],
   "children": [{"id": "inner", "name": "Inner", "transform": {"position": [1, 0, 0]},
                 "components": [{"type": "LdProbe", "fields": {"label": "inner"}}]}]}
]})";

TEST_F(LoaderFixture, TemplatesKeepTheirLocalLayoutUnderAParent) {
  data.Template("Panel", kPanelTemplate);
  auto& parent = h.Make("Parent");
  // Moved off the origin, so that local and world positions differ and a mix-up between them
  // shows.
  parent.SetLocalPosition({10, 0, 0});
  Object* a = h.engine.Instantiate("Panel", &parent);
  Object* b = h.engine.Instantiate("Panel", &parent);
  ASSERT_NE(a, nullptr) << testing::PrintToString(h.log.Lines());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Parent(), &parent);
  EXPECT_EQ(a->LocalPosition(), platform::Vec3(0, 5, 0));
  // World position is the parent's plus the local one: (10, 0, 0) + (0, 5, 0). The inner object
  // adds (1, 0, 0) and lands on (11, 5, 0).
  EXPECT_EQ(a->Position(), platform::Vec3(10, 5, 0));
  Object* inner = a->FindChild("Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Position(), platform::Vec3(11, 5, 0));
  // References inside a copy point into that copy.
  EXPECT_EQ(a->GetComponent<LdProbe>()->other.Get(), inner->GetComponent<LdProbe>());
  EXPECT_EQ(b->GetComponent<LdProbe>()->other.Get(),
            b->FindChild("Inner")->GetComponent<LdProbe>());
}

TEST_F(LoaderFixture, ScenesPlaceTemplateInstancesWithOverridesAndReferToThem) {
  data.Template("Panel", kPanelTemplate);
  // The first instance overrides name and position, the second just the active flag, so what is
  // not overridden must come from the template. Both are referred to by the ids the scene gives
  // them, not by the template's "root".
  data.Scene("WithPanel", R"({"objects": [
    {"id": "canvas", "name": "Canvas", "children": [
      {"id": "panel", "template": "Panel", "name": "Left Panel", "transform": {"position": [-3, 0, 0]}},
      {"id": "hiddenPanel", "template": "Panel", "active": false}
    ]},
    {"id": "user", "components": [{"type": "LdProbe", "fields": {
       "other": {"ref": "panel"}, "target": {"ref": "hiddenPanel"}}}]}
  ]})");
  ASSERT_TRUE(h.engine.LoadSceneNow("WithPanel")) << testing::PrintToString(h.log.Lines());
  Object* canvas = Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->Children().size(), 2u);
  Object* left = canvas->Children()[0].get();
  EXPECT_EQ(left->Name(), "Left Panel");
  EXPECT_EQ(left->LocalPosition(), platform::Vec3(-3, 0, 0));
  Object* second = canvas->Children()[1].get();
  EXPECT_EQ(second->Name(), "Panel");
  EXPECT_EQ(second->LocalPosition(), platform::Vec3(0, 5, 0));
  EXPECT_FALSE(second->ActiveSelf());
  auto* user = Find("user")->GetComponent<LdProbe>();
  // The reference names no component. The field's type asks for an LdProbe, so the loader takes
  // the one on the instance's root.
  EXPECT_EQ(user->other.Get(), left->GetComponent<LdProbe>());
  EXPECT_EQ(user->target.Get(), second);

  std::vector<std::string> errors;
  // Asks for the expanded data instead of live objects: template contents appear in place, as if
  // the scene had listed them.
  auto content = loader.SceneContent("WithPanel", errors);
  ASSERT_NE(content, nullptr);
  std::vector<std::string> paths;
  for (const auto& o : content->objects)
    paths.push_back(o.file + " " + o.path);
  // A parent comes before its children and siblings keep file order. The path is made of names
  // after overrides, hence "Left Panel", while the file is the one that holds the object's text,
  // so even an instance's root counts as part of templates/Panel.json.
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "scenes/WithPanel.json Canvas",
                       "templates/Panel.json Canvas/Left Panel",
                       "templates/Panel.json Canvas/Left Panel/Inner",
                       "templates/Panel.json Canvas/Panel",
                       "templates/Panel.json Canvas/Panel/Inner",
                       "scenes/WithPanel.json user",
                   }));
}

TEST_F(LoaderFixture, LevelBoundCallsReachStaticMethodsWithOrWithoutAnArgument) {
  data.Scene("Static", R"({"objects": [{"id": "p", "components": [{"type": "LdProbe", "fields": {
    "OnFire": [{"target": {"ref": "p", "component": "LdProbe"}, "method": "Raise", "arg": 3},
               {"target": {"ref": "p", "component": "LdProbe"}, "method": "Reset"}],
    "OnLevel": [{"target": {"ref": "p", "component": "LdProbe"}, "method": "Raise", "arg": 7}]}}]}]})");
  ASSERT_TRUE(h.engine.LoadSceneNow("Static")) << testing::PrintToString(h.log.Lines());
  // The list is shared by all probes in the process, so calls from elsewhere must not count here.
  LdProbe::staticCalls.clear();
  auto* probe = Find("p")->GetComponent<LdProbe>();
  probe->OnFire.Invoke();
  probe->OnLevel.Invoke(0.5f);  // the fixed argument wins over the event's own
  EXPECT_EQ(LdProbe::staticCalls, (std::vector<std::string>{"Raise 3", "Reset", "Raise 7"}));
}

// One faulty scene and its report. Empty `lines` means that a single line with the usual JSON
// error prefix is enough; its wording is then left open.
struct BadScene {
  const char* what;
  std::string text;
  std::vector<std::string> lines;  // every expected error line, in order
};

// Wraps a fields object in a scene with two objects: "a" with the LdProbe under test, and a bare
// "b" that references can reach but that has no component to offer. For missing targets a case
// uses an id outside these two.
std::string Obj(const char* fields) {
  return std::string(R"({"objects": [{"id": "a", "components": [{"type": "LdProbe", "fields": )") +
         fields + "}]}, {\"id\": \"b\"}]}";
}

// Runs a table of faulty scenes and compares complete reports, so an extra line, a lost line or a
// changed order fails as well. The templates made first are shared by the cases: A and B contain
// each other, B through a child object, Two has two roots, and Dup repeats a key.
TEST_F(LoaderFixture, BadDataIsReportedLineByLineNamingFileObjectAndField) {
  data.Template("A", R"({"objects": [{"id": "a", "template": "B"}]})");
  data.Template("B", R"({"objects": [{"id": "b", "children": [{"id": "c", "template": "A"}]}]})");
  data.Template("Two", R"({"objects": [{"id": "x"}, {"id": "y"}]})");
  data.Template("Dup", R"({"objects": [{"id": "d", "tag": "x", "tag": "y"}]})");
  const std::string f = "scenes/Bad.json: ";
  // Expected lines follow sorted keys, not the text: for LdLinks they run OnPing, chain, links,
  // named, since capitals sort first. Of a repeated key the last value counts, so the object with
  // the ids "a" and "b" is reported as "b", and a final empty "objects" hides the faults in the
  // earlier one. A faulty template gives a line where it is used and then its own lines. The
  // truncated text has 23 characters, so its end is at column 24.
  const BadScene cases[] = {
      {"truncated",
       R"({"objects": [{"id": "a")",
       {f + "not valid JSON: parse error at line 1, column 24: syntax error while parsing object "
            "- unexpected end of input; expected '}'"}},
      {"not JSON", "quack", {}},
      {"not an object", "[1, 2]", {f + "expected an object with \"objects\", got a list"}},
      {"unknown top key", R"({"objects": [], "version": 2})", {f + "unknown key \"version\""}},
      {"unknown type",
       R"({"objects": [{"id": "a", "components": [{"type": "LdNope"}]}]})",
       {f + "object a: component 0: unknown component type \"LdNope\""}},
      {"unknown field",
       Obj(R"({"nope": 1})"),
       {f + "object a: field LdProbe.nope: LdProbe has no field \"nope\""}},
      {"wrong kinds",
       Obj(R"({"count": "x", "flag": 1, "label": 2, "lines": "a", "offset": [1, 2]})"),
       {f + "object a: field LdProbe.count: expected an integer (int), got text",
        f + "object a: field LdProbe.flag: expected true or false, got an integer",
        f + "object a: field LdProbe.label: expected text, got an integer",
        f + "object a: field LdProbe.lines: expected a list, got text",
        f + "object a: field LdProbe.offset: expected Vector3 as 3 numbers, got a list of 2"}},
      {"element kinds",
       Obj(R"({"lines": ["a", 1], "script": [{"who": 3}]})"),
       {f + "object a: field LdProbe.lines[1]: expected text, got an integer",
        f + "object a: field LdProbe.script[0].who: expected text, got an integer"}},
      {"out of range",
       Obj(R"({"count": 3000000000})"),
       {f + "object a: field LdProbe.count: 3000000000 is out of range for int"}},
      {"fraction for int",
       Obj(R"({"count": 1.5})"),
       {f + "object a: field LdProbe.count: expected a whole int, got 1.5"}},
      {"enum name",
       Obj(R"({"hue": "Purple"})"),
       {f + "object a: field LdProbe.hue: unknown LdHue name \"Purple\""}},
      {"enum number",
       Obj(R"({"hue": 4})"),
       {f + "object a: field LdProbe.hue: no LdHue has the value 4"}},
      {"duplicate id",
       R"({"objects": [{"id": "a"}, {"id": "b", "children": [{"id": "a"}]}]})",
       {f + "object a: duplicate object id"}},
      {"missing id",
       R"({"objects": [{"name": "x"}]})",
       {f + "object #0: \"id\" must be non-empty text"}},
      {"missing ref",
       Obj(R"({"target": {"ref": "ghost"}})"),
       {f + "object a: field LdProbe.target: no object with id \"ghost\""}},
      {"ref without the component",
       Obj(R"({"other": {"ref": "b"}})"),
       {f + "object a: field LdProbe.other: object \"b\" has no LdProbe"}},
      {"ref to another component type",
       Obj(R"({"other": {"ref": "b", "component": "LdPlain"}})"),
       {f + "object a: field LdProbe.other: a LdPlain is not a LdProbe"}},
      {"unknown method",
       Obj(R"({"OnFire": [{"target": {"ref": "b"}, "method": "Fly"}]})"),
       {f + "object a: field LdProbe.OnFire[0]: Object has no method \"Fly\""}},
      {"argument kind",
       Obj(R"({"OnFire": [{"target": {"ref": "a", "component": "LdProbe"}, "method": "Shout", "arg": 3}]})"),
       {f + "object a: field LdProbe.OnFire[0].arg: expected text, got an integer"}},
      {"static method argument kind",
       Obj(R"({"OnFire": [{"target": {"ref": "a", "component": "LdProbe"}, "method": "Raise", "arg": "x"}]})"),
       {f + "object a: field LdProbe.OnFire[0].arg: expected an integer (int), got text"}},
      {"static method without its argument",
       Obj(R"({"OnFire": [{"target": {"ref": "a", "component": "LdProbe"}, "method": "Raise"}]})"),
       {f + "object a: field LdProbe.OnFire[0]: LdProbe.Raise takes one argument (int): give "
            "\"arg\""}},
      {"missing argument",
       Obj(R"({"OnFire": [{"target": {"ref": "a", "component": "LdProbe"}, "method": "Shout"}]})"),
       {f + "object a: field LdProbe.OnFire[0]: LdProbe.Shout takes one argument (string): give "
            "\"arg\""}},
      {"missing refs inside lists, maps and structs",
       R"({"objects": [{"id": "a", "components": [{"type": "LdLinks", "fields": {
           "chain": [null, {"ref": "a"}, {"ref": "ghost1"}],
           "named": {"k": {"ref": "a"}},
           "links": [{"to": {"ref": "a"}}, {"weight": 1, "to": {"ref": "ghost2"}}],
           "OnPing": [{"target": {"ref": "a"}, "method": "SetActive", "arg": true},
                      {"target": {"ref": "ghost3", "component": "LdPlain"}, "method": "n", "arg": 4}]}}]}]})",
       {f + "object a: field LdLinks.OnPing[1].target: no object with id \"ghost3\"",
        f + "object a: field LdLinks.chain[2]: no object with id \"ghost1\"",
        f + "object a: field LdLinks.links[1].to: no object with id \"ghost2\"",
        f + "object a: field LdLinks.named.k: object \"a\" has no LdProbe"}},
      {"call target missing",
       Obj(R"({"OnFire": [{"target": {"ref": "zz"}, "method": "SetActive", "arg": true}]})"),
       {f + "object a: field LdProbe.OnFire[0].target: no object with id \"zz\""}},
      {"object keys",
       R"({"objects": [{"id": "a", "colour": 1, "active": "yes", "layer": 40}]})",
       {f + "object a: unknown key \"colour\"",
        f + "object a: field active: expected true or false, got text",
        f + "object a: field layer: 40 is not a layer (0 to 31)"}},
      {"transform and rect",
       R"({"objects": [{"id": "a", "transform": {}, "rect": {}}]})",
       {f + "object a: an object has either \"transform\" or \"rect\", not both"}},
      {"missing template",
       R"({"objects": [{"id": "a", "template": "Ghost"}]})",
       {f + "object a: field template: template \"Ghost\" cannot be used",
        "templates/Ghost.json: no such file"}},
      {"template cycle",
       R"({"objects": [{"id": "a", "template": "A"}]})",
       {"scenes/Bad.json: object a: field template: template \"A\" cannot be used",
        "templates/A.json: object a: field template: template \"B\" cannot be used",
        "templates/B.json: object c: field template: template \"A\" cannot be used",
        "templates/A.json: template cycle: A -> B -> A"}},
      {"a repeated key: what its dropped value holds is not reported",
       R"({"objects": [
         {"id": "a", "id": "b", "active": true, "active": false, "active": true},
         {"id": "c", "transform": {"position": [1, 2, 3], "scale": [1, 1, 1], "position": [0, 0, 0]},
          "children": [{"id": "d", "name": "x", "name": "y"}]},
         {"id": "e", "components": [{"type": "LdProbe", "fields": {"OnFire": [
           {"target": {"ref": "e", "ref": "e", "component": "LdProbe"}, "method": "Ping"}]}}]}],
        "objects": []})",
       {f + "duplicate key \"objects\""}},
      {"repeated keys in the objects",
       R"({"objects": [
         {"id": "a", "id": "b", "active": true, "active": false, "active": true},
         {"id": "c", "transform": {"position": [1, 2, 3], "scale": [1, 1, 1], "position": [0, 0, 0]},
          "children": [{"id": "d", "name": "x", "name": "y"}]},
         {"id": "e", "components": [{"type": "LdProbe", "fields": {"OnFire": [
           {"target": {"ref": "e", "ref": "e", "component": "LdProbe"}, "method": "Ping"}]}}]}]})",
       {f + "object b: duplicate key \"active\"", f + "object b: duplicate key \"id\"",
        f + "object c: transform: duplicate key \"position\"",
        f + "object d: duplicate key \"name\"",
        f + "object e: components[0].fields.OnFire[0].target: duplicate key \"ref\""}},
      {"a repeated key in a template",
       R"({"objects": [{"id": "a", "template": "Dup"}]})",
       {f + "object a: field template: template \"Dup\" cannot be used",
        "templates/Dup.json: object d: duplicate key \"tag\""}},
      {"template with two roots",
       R"({"objects": [{"id": "a", "template": "Two"}]})",
       {f + "object a: field template: template \"Two\" cannot be used",
        "templates/Two.json: a template has exactly one root object, this one has 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    data.Scene("Bad", c.text);
    // The cases share one file name. Without this the loader could answer from an earlier case.
    loader.ClearCache();
    const auto errors = Errors(loader, "Bad");
    // Reached by the "quack" case, where the parser's own words after the prefix are not fixed.
    if (c.lines.empty()) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(errors[0].starts_with(f + "not valid JSON: ")) << errors[0];
    } else {
      EXPECT_EQ(errors, c.lines);
    }
  }
}

// Two kinds of depth are tried: objects inside objects, which have a limit and a message of their
// own, and lists inside a field's value, which are refused for their kind at the outermost level.
TEST_F(LoaderFixture, DeeplyNestedDataIsRefusedWithoutWalkingIntoIt) {
  std::string nested = R"({"objects": [)";
  // Builds n0 to n69, each the child of the one before. n64 lies 64 levels below n0 and is still
  // accepted; n65 is the first one too deep, and nothing is said about n66 to n69 inside it.
  for (int i = 0; i < 70; ++i)
    nested += R"({"id": "n)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 0; i < 70; ++i)
    nested += "]}";
  nested += "]}";
  data.Scene("Nested", nested);
  EXPECT_EQ(Errors(loader, "Nested"),
            std::vector<std::string>{"scenes/Nested.json: object n65: objects are nested more "
                                     "than 64 deep"});

  // The same deep value is used twice, as a label and as the component name in a call target. Both
  // places must name the kind they found without descending through 200000 lists.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  data.Scene("DeepValue",
             R"({"objects": [{"id": "a", "components": [{"type": "LdProbe", "fields": {"label": )" +
                 deep + R"(, "OnFire": [{"target": {"ref": "a", "component": )" + deep +
                 R"(}, "method": "Ping"}]}}]}]})");
  EXPECT_EQ(
      Errors(loader, "DeepValue"),
      (std::vector<std::string>{
          "scenes/DeepValue.json: object a: field LdProbe.OnFire[0].target: expected a "
          "component type name, got a list",
          "scenes/DeepValue.json: object a: field LdProbe.label: expected text, got a list"}));
}

// A chain of templates T0 -> T1 -> ... -> T<kChain-1>, each instantiating the next.
TEST_F(LoaderFixture, TemplatesNestedMoreThan64DeepAreRefusedWithoutRecursingIntoThem) {
  constexpr int kChain = 10000;  // enough to overflow the stack if checking recursed all the way
  // Appended rather than `"T" + std::to_string(i)`, which trips GCC 12's -Wrestrict false
  // positive at -O3.
  const auto t = [](int i) { return std::string("T").append(std::to_string(i)); };
  // The last template holds a plain object and ends the chain, so length is the single thing wrong
  // with it: no cycle and no missing file.
  for (int i = 0; i < kChain; ++i) {
    data.Template(t(i), i + 1 < kChain ? std::string(R"({"objects": [{"id": "t)")
                                             .append(std::to_string(i))
                                             .append(R"(", "template": ")")
                                             .append(t(i + 1))
                                             .append(R"("}]})")
                                       : R"({"objects": [{"id": "leaf", "name": "Leaf"}]})");
  }
  // Places template number `first` in a scene. That makes kChain - first templates nested in one
  // another, so the tests choose a depth by choosing where to enter the chain.
  const auto scene = [&](const std::string& name, int first) {
    data.Scene(name, R"({"objects": [{"id": "top", "template": ")" + t(first) + R"("}]})");
  };
  // The line expected from the file whose template would be one level too many; `next` is the
  // number of the template it asks for.
  const auto tooDeep = [&](const std::string& file, const std::string& id, int next) {
    return file + ": object " + id + ": field template: template \"" + t(next) +
           "\" would nest templates more than 64 deep";
  };

  // The whole chain: refused at the 64th level, in both check and play.
  scene("Deep", 0);
  const auto errors = Errors(loader, "Deep");
  // One line comes from the scene, 63 from T0 to T62, each unable to use the next, and the last
  // from T63, which refuses T64: 1 + 63 + 1 = 65. The other templates of the chain add nothing.
  ASSERT_EQ(errors.size(), 65u) << testing::PrintToString(errors);
  EXPECT_EQ(errors.front(),
            "scenes/Deep.json: object top: field template: template \"T0\" cannot be used");
  EXPECT_EQ(errors[63],
            "templates/T62.json: object t62: field template: template \"T63\" cannot be used");
  EXPECT_EQ(errors.back(), tooDeep("templates/T63.json", "t63", 64));
  EXPECT_FALSE(h.engine.LoadSceneNow("Deep"));
  EXPECT_FALSE(loader.CheckTemplate(t(0)).empty());

  // 64 levels are allowed; 65 are not.
  scene("Deepest", kChain - 64);
  EXPECT_TRUE(Errors(loader, "Deepest").empty())
      << testing::PrintToString(Errors(loader, "Deepest"));
  ASSERT_TRUE(h.engine.LoadSceneNow("Deepest")) << testing::PrintToString(h.log.Lines());
  EXPECT_NE(Find("Leaf"), nullptr);
  // Drops the templates that the passing scene left behind. The next scene is then checked from
  // the top down, and the refusal appears at the bottom of the chain, in T9998, not where a kept
  // template is used.
  loader.ClearCache();
  scene("OneTooDeep", kChain - 65);
  EXPECT_EQ(Errors(loader, "OneTooDeep").back(),
            tooDeep("templates/" + t(kChain - 2) + ".json", "t" + std::to_string(kChain - 2),
                    kChain - 1));

  // Checked from the bottom up (as `duckhouse check`, going in name order, does when the names
  // sort that way), each sound template is kept: the levels inside kept templates count too.
  loader.ClearCache();
  // Goes from the leaf up to T9935. That one has 64 templates below it and still passes, because
  // the limit counts the levels nested in a template and not the template itself.
  for (int i = kChain - 1; i >= kChain - 65; --i)
    ASSERT_TRUE(loader.CheckTemplate(t(i)).empty()) << i;
  // T9934 would have 65 levels below it. The template it uses is already known to be good, so the
  // report is one line that blames T9934 itself.
  EXPECT_EQ(loader.CheckTemplate(t(kChain - 66)),
            std::vector<std::string>{tooDeep("templates/" + t(kChain - 66) + ".json",
                                             "t" + std::to_string(kChain - 66), kChain - 65)});
  // T9935 passes when checked alone, but used in a scene it becomes a level too, making 65. The
  // scene must be refused although its template is kept as good.
  scene("Kept", kChain - 65);
  EXPECT_EQ(Errors(loader, "Kept"),
            std::vector<std::string>{tooDeep("scenes/Kept.json", "top", kChain - 65)});
  // Samples the rest of the chain in steps of 97, about a hundred templates. None may slip through
  // because of what earlier checks have left in the cache.
  for (int i = kChain - 67; i >= 0; i -= 97)
    EXPECT_FALSE(loader.CheckTemplate(t(i)).empty()) << i;
}

TEST_F(LoaderFixture, ASceneWithErrorsDoesNotLoadAndTheLoadedSceneStays) {
  data.Scene(
      "Good",
      R"({"objects": [{"id": "g", "name": "GoodObject", "components": [{"type": "LdProbe"}]}]})");
  // The first object has no fault. It is there to show that a scene is checked as a whole before
  // any part of it is built.
  data.Scene("Bad", R"({"objects": [
    {"id": "ok", "components": [{"type": "LdProbe"}]},
    {"id": "broken", "components": [{"type": "LdProbe", "fields": {"hue": "Purple"}}]}
  ]})");
  // Something has to be loaded first, so that the failed load has a scene it could wrongly
  // replace.
  ASSERT_TRUE(h.engine.LoadSceneNow("Good"));
  const int awakeBefore = LdProbe::awakened;
  EXPECT_FALSE(h.engine.LoadSceneNow("Bad"));
  EXPECT_EQ(LdProbe::awakened, awakeBefore);  // nothing of "Bad" was created
  ASSERT_NE(h.engine.ActiveScene(), nullptr);
  EXPECT_EQ(h.engine.ActiveScene()->Name(), "Good");
  EXPECT_NE(Find("GoodObject"), nullptr);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error,
                             "scenes/Bad.json: object broken: field LdProbe.hue: unknown LdHue "
                             "name \"Purple\""));
  // Apart from the line for each fault, the log gets a closing line with the scene's name and the
  // number of errors.
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error, "Scene \"Bad\" was not loaded: 1 error"));

  // A name that would leave the data folder is refused before any file is read.
  EXPECT_FALSE(h.engine.LoadSceneNow("../scenes/Good"));
  EXPECT_TRUE(h.log.Contains("scene name \"../scenes/Good\" is not a plain file name"));
  EXPECT_EQ(h.engine.ActiveScene()->Name(), "Good");
}

TEST_F(LoaderFixture, PreparedFilesAreKeptUntilTheCacheIsCleared) {
  data.Scene("S", R"({"objects": [{"id": "one"}]})");
  ASSERT_TRUE(loader.CheckScene("S").empty());
  // Replaces a good file with a faulty one. The next check still finds nothing, which shows that
  // it did not read the disk again.
  data.Scene("S", R"({"objects": [{"id": "one"}, {"id": "one"}]})");
  EXPECT_TRUE(loader.CheckScene("S").empty());  // the checked plan is reused
  loader.ClearCache();
  EXPECT_EQ(loader.CheckScene("S"),
            std::vector<std::string>{"scenes/S.json: object one: duplicate object id"});
}

// Adds a rule of its own to the loader's checks and breaks it through templates: the scene text
// holds no label at all, so the rule can see the clash only in the expanded objects.
TEST_F(LoaderFixture, AuthoringChecksSeeEveryBuiltObjectIncludingTemplateContents) {
  // A level rule like the duck ID check: LdProbe labels starting with "id:" are unique.
  static bool added = false;
  if (!added) {
    added = true;
    platform::AuthoringChecks::Add(
        "unique probe ids", [](const platform::SceneData& scene, std::vector<std::string>& errors) {
          std::vector<std::string> seen;
          for (const auto& o : scene.objects) {
            for (const auto& c : o.components) {
              const platform::Value* label = c.Field("label");
              // The order of the conditions counts: the type is tested first, so the label read is
              // LdProbe's text field, and a component that does not give a label is skipped before
              // the pointer is used.
              if (c.type->Name() != "LdProbe" || !label || !label->AsText()->starts_with("id:")) {
                continue;
              }
              if (std::find(seen.begin(), seen.end(), *label->AsText()) != seen.end()) {
                // Names the object by the file and id it was written with, so a clash between two
                // copies points at the template.
                errors.push_back(o.file + ": object " + o.id + ": field LdProbe.label: duplicate " +
                                 *label->AsText());
              }
              seen.push_back(*label->AsText());
            }
          }
        });
  }
  data.Template(
      "Duck",
      R"({"objects": [{"id": "duck", "components": [{"type": "LdProbe", "fields": {"label": "id:7"}}]}]})");
  data.Scene(
      "Ducks",
      R"({"objects": [{"id": "d1", "template": "Duck"}, {"id": "d2", "template": "Duck"}]})");
  // Both copies carry "id:7". The first is noted as seen and the second reported, so two instances
  // give one line.
  EXPECT_EQ(loader.CheckScene("Ducks"),
            std::vector<std::string>{
                "templates/Duck.json: object duck: field LdProbe.label: duplicate id:7"});
}

}  // namespace
