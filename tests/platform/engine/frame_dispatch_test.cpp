// The frame's per-component calls: which components a phase reaches, in which order, when
// components of several types are listed together and the list changes during a phase or
// between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using testing_support::CallRecorder;
using testing_support::EngineHarness;

// Records Start and Update; runs `action` (once) from its Update when given one.
class Actor : public platform::Component {
 public:
  Actor(CallRecorder& r, std::string name, std::function<void()>* action = nullptr)
      : r_(r), name_(std::move(name)), action_(action) {}
  void Start() override { r_.Add(name_, "Start"); }
  void Update() override {
    r_.Add(name_, "Update");
    if (action_ && *action_) std::exchange(*action_, nullptr)();
  }

 protected:
  CallRecorder& r_;
  std::string name_;

 private:
  std::function<void()>* action_;
};

// Takes part in LateUpdate too.
struct KindA final : Actor {
  using Actor::Actor;
  void LateUpdate() override { r_.Add(name_, "LateUpdate"); }
};
// Update only.
struct KindB final : Actor {
  using Actor::Actor;
};

// Five components of two types, one per object, created a1 a2 b1 a3 b2; b2 is added with
// default traits (virtual calls), as a type known only at run time would be. Their Update
// list is cut into four stretches of one type: [a1 a2] [b1] [a3] [b2].
struct Cast {
  CallRecorder r;  // outlives the engine
  EngineHarness h;
  std::function<void()> action;  // run by a2's next Update
  std::map<std::string, platform::Component*> byName;

  Cast() {
    Add<KindA>("a1");
    byName["a2"] = &h.Make("a2").AddComponent<KindA>(r, "a2", &action);
    Add<KindB>("b1");
    Add<KindA>("a3");
    byName["b2"] =
        &h.Make("b2").AddComponent(std::make_unique<KindB>(r, "b2"), platform::ComponentTraits{});
  }
  template <class T>
  void Add(const std::string& name) {
    byName[name] = &h.Make(name).AddComponent<T>(r, name);
  }
  platform::Component& operator[](const std::string& name) { return *byName.at(name); }
};

struct MidFrameCase {
  const char* name;
  std::function<void(Cast&)> before;    // between frames 1 and 2
  std::function<void(Cast&)> inUpdate;  // from a2's Update in frame 2
  std::vector<std::string> frame2;
  std::vector<std::string> frame3;
};

std::vector<std::string> Calls(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(' ', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST(FrameDispatch, ChangesDuringAnUpdateReachTheRestOfTheFrameAsPromised) {
  const std::string all = "a1.Update a2.Update b1.Update a3.Update b2.Update ";
  const std::string allLate = "a1.LateUpdate a2.LateUpdate a3.LateUpdate";
  const std::vector<MidFrameCase> cases = {
      {"destroying a later component skips it at once", nullptr,
       [](Cast& c) { c.h.engine.Destroy(c["a3"]); },
       Calls("a1.Update a2.Update b1.Update b2.Update a1.LateUpdate a2.LateUpdate"),
       Calls("a1.Update a2.Update b1.Update b2.Update a1.LateUpdate a2.LateUpdate")},
      {"destroying an earlier object leaves its LateUpdate out", nullptr,
       [](Cast& c) { c.h.engine.Destroy(c["a1"].GetObject()); },
       Calls(all + "a2.LateUpdate a3.LateUpdate"),
       Calls("a2.Update b1.Update a3.Update b2.Update a2.LateUpdate a3.LateUpdate")},
      {"destroying itself", nullptr, [](Cast& c) { c.h.engine.Destroy(c["a2"]); },
       Calls(all + "a1.LateUpdate a3.LateUpdate"),
       Calls("a1.Update b1.Update a3.Update b2.Update a1.LateUpdate a3.LateUpdate")},
      {"disabling a later one of another stretch", nullptr,
       [](Cast& c) { c["b2"].SetEnabled(false); },
       Calls("a1.Update a2.Update b1.Update a3.Update " + allLate),
       Calls("a1.Update a2.Update b1.Update a3.Update " + allLate)},
      {"a later one disabled and enabled again waits for the next phase", nullptr,
       [](Cast& c) {
         c["a3"].SetEnabled(false);
         c["a3"].SetEnabled(true);
       },
       Calls("a1.Update a2.Update b1.Update b2.Update " + allLate), Calls(all + allLate)},
      {"an earlier one enabled joins at LateUpdate in its place",
       [](Cast& c) { c["a1"].SetEnabled(false); }, [](Cast& c) { c["a1"].SetEnabled(true); },
       Calls("a2.Update b1.Update a3.Update b2.Update " + allLate), Calls(all + allLate)},
      {"deactivating a later object", nullptr,
       [](Cast& c) { c["b1"].GetObject().SetActive(false); },
       Calls("a1.Update a2.Update a3.Update b2.Update " + allLate),
       Calls("a1.Update a2.Update a3.Update b2.Update " + allLate)},
      {"a component added starts next frame and runs last", nullptr,
       [](Cast& c) { c["a2"].GetObject().AddComponent<KindA>(c.r, "n"); }, Calls(all + allLate),
       Calls("n.Start " + all + "n.Update " + allLate + " n.LateUpdate")},
      {"quitting ends the frame's calls",
       nullptr,
       [](Cast& c) { c.h.engine.Quit(); },
       Calls("a1.Update a2.Update"),
       {}},
  };
  for (const MidFrameCase& test : cases) {
    SCOPED_TRACE(test.name);
    Cast cast;
    cast.h.Frames(1);
    if (test.before) test.before(cast);
    cast.action = [&] { test.inUpdate(cast); };
    cast.r.calls.clear();
    cast.h.Frames(1);
    EXPECT_EQ(cast.r.calls, test.frame2);
    cast.r.calls.clear();
    cast.h.Frames(1);
    EXPECT_EQ(cast.r.calls, test.frame3);
  }
}

// Logs every phase call as phase, id and the letter of the type whose call ran.
class Logged : public platform::Component {
 public:
  Logged(std::vector<std::string>& log, int id) : log_(log), id_(id) {}
  [[nodiscard]] int Id() const { return id_; }

 protected:
  void Note(char phase, char type) { log_.push_back(phase + std::to_string(id_) + type); }

 private:
  std::vector<std::string>& log_;
  int id_;
};
struct UpdateOnly final : Logged {
  using Logged::Logged;
  void Update() override { Note('U', 'a'); }
};
struct EarlyWithLate final : Logged {
  static constexpr int executionOrder = -5;
  using Logged::Logged;
  void Update() override { Note('U', 'b'); }
  void LateUpdate() override { Note('L', 'b'); }
};
struct LateWithFixed final : Logged {
  static constexpr int executionOrder = 5;
  using Logged::Logged;
  void FixedUpdate() override { Note('F', 'c'); }
  void Update() override { Note('U', 'c'); }
};
struct AllPhases final : Logged {
  using Logged::Logged;
  void FixedUpdate() override { Note('F', 'd'); }
  void Update() override { Note('U', 'd'); }
  void LateUpdate() override { Note('L', 'd'); }
};

// Between frames, components of four types (one of them added with default traits) are
// added, disabled, enabled and destroyed at random; every frame each phase must reach
// exactly the enabled components that take part in it, in execution order then creation
// order. Fixed steps come before Start, so a component's first frame has no FixedUpdate.
TEST(FrameDispatch, PhasesFollowRandomChangesBetweenFramesInExecutionOrder) {
  struct Model {
    platform::Component* component;
    char type;
    int order;
    bool fixed, late;
    bool enabled = true;
    bool alive = true;
    bool started = false;
  };
  std::vector<std::string> log;
  EngineHarness h;
  h.engine.SetFixedDeltaTime(EngineHarness::kFrameTime);
  std::vector<Model> model;
  int nextId = 0;
  std::mt19937 random(7);
  auto add = [&] {
    platform::Object& o = h.Make("o");
    const int id = nextId++;
    switch (random() % 4) {
      case 0:
        model.push_back({&o.AddComponent<UpdateOnly>(log, id), 'a', 0, false, false});
        break;
      case 1:
        model.push_back({&o.AddComponent<EarlyWithLate>(log, id), 'b', -5, false, true});
        break;
      case 2:
        model.push_back({&o.AddComponent<LateWithFixed>(log, id), 'c', 5, true, false});
        break;
      default:
        model.push_back(
            {&o.AddComponent(std::make_unique<AllPhases>(log, id), platform::ComponentTraits{}),
             'd', 0, true, true});
        break;
    }
  };
  for (int i = 0; i < 60; ++i)
    add();
  h.Frames(1);
  for (Model& m : model)
    m.started = true;
  for (int frame = 0; frame < 40; ++frame) {
    for (int change = 0; change < 12; ++change) {
      const auto which = static_cast<std::size_t>(random() % model.size());
      Model& m = model[which];
      if (!m.alive) continue;
      switch (random() % 4) {
        case 0:
          add();
          break;
        case 1:
          m.enabled = !m.enabled;
          m.component->SetEnabled(m.enabled);
          break;
        case 2:
          h.engine.Destroy(*m.component);
          m.alive = false;
          break;
        default:  // disabled and enabled again: no change to the outcome
          m.component->SetEnabled(!m.enabled);
          m.component->SetEnabled(m.enabled);
          break;
      }
    }
    std::vector<Model*> running;
    for (Model& m : model) {
      if (m.alive && m.enabled) running.push_back(&m);
    }
    std::stable_sort(running.begin(), running.end(),
                     [](const Model* a, const Model* b) { return a->order < b->order; });
    std::vector<std::string> expected;
    auto phase = [&](char name, auto takesPart) {
      for (const Model* m : running) {
        if (takesPart(*m))
          expected.push_back(name + std::to_string(static_cast<const Logged*>(m->component)->Id()) +
                             m->type);
      }
    };
    phase('F', [](const Model& m) { return m.fixed && m.started; });
    phase('U', [](const Model&) { return true; });
    phase('L', [](const Model& m) { return m.late; });
    for (Model* m : running)
      m->started = true;
    log.clear();
    h.Frames(1);
    ASSERT_EQ(log, expected) << "frame " << frame;
  }
}

// Tearing down many components whose list entries are removed in creation order (holes at
// the front of the list, the case that once made each removal a scan of the whole list).
TEST(FrameDispatch, ComponentsRemovedFrontToBackLeaveTheOthersRunning) {
  std::vector<std::string> log;
  EngineHarness h;
  std::vector<platform::Object*> objects;
  for (int i = 0; i < 300; ++i) {
    platform::Object& o = h.Make("o");
    o.AddComponent<UpdateOnly>(log, i);
    o.AddComponent<EarlyWithLate>(log, 1000 + i);
    objects.push_back(&o);
  }
  h.Frames(1);
  for (int i = 0; i < 299; ++i)
    h.engine.Destroy(*objects[static_cast<std::size_t>(i)]);
  log.clear();
  h.Frames(2);
  EXPECT_EQ(log,
            (std::vector<std::string>{"U1299b", "U299a", "L1299b", "U1299b", "U299a", "L1299b"}));
}

}  // namespace
