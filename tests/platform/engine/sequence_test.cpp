/*
 * Tests sequences, which are coroutines that a component starts and the engine resumes by frame,
 * time or physics step, and repeating timed calls. Waiter's coroutines record when they resume,
 * and the tests advance the harness by exact frame counts and compare. Harness frames last 1/60 s,
 * so seconds turn into frames by multiplying by 60.
 */
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {

using platform::NextFrame;
using platform::NextPhysicsStep;
using platform::Sequence;
using platform::WaitSeconds;
using testing_support::EngineHarness;

class Waiter : public platform::Component {
 public:
  std::vector<std::uint64_t> resumedFrames;
  int steps = 0;

  Sequence WaitThenMark(double seconds) {
    co_await WaitSeconds{seconds};
    resumedFrames.push_back(GetEngine().GetTime().frameCount);
  }
  // Counts before it waits, so starting it adds one at once and each later frame adds another. It
  // never ends by itself.
  Sequence Count() {
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  }
  // Waits before it counts, so the total equals the physics steps passed since the start.
  Sequence CountPhysics() {
    for (;;) {
      co_await NextPhysicsStep{};
      ++steps;
    }
  }
};

TEST(Sequences, FourSecondWaitAtSixtyFramesPerSecondResumes240FramesLater) {
  EngineHarness h;
  auto& w = h.Make("w").AddComponent<Waiter>();
  h.Frames(3);
  const std::uint64_t startFrame = h.engine.GetTime().frameCount;
  w.StartSequence(w.WaitThenMark(4));
  // 4 s is 240 frames; stopping one short proves that the wait does not end early.
  h.Frames(239);
  EXPECT_TRUE(w.resumedFrames.empty());
  h.Frames(1);
  ASSERT_EQ(w.resumedFrames.size(), 1u);
  EXPECT_EQ(w.resumedFrames[0], startFrame + 240);
}

TEST(Sequences, ZeroWaitAndNextFrameResumeInTheFollowingFrameOnly) {
  EngineHarness h;
  auto& w = h.Make("w").AddComponent<Waiter>();
  w.StartSequence(w.WaitThenMark(0));
  w.StartSequence(w.Count());
  EXPECT_EQ(w.steps, 1);  // runs up to its first wait at once
  h.Frames(1);
  EXPECT_EQ(w.steps, 2);
  // Even a wait of zero gives up the current frame and resumes in frame 1.
  EXPECT_EQ(w.resumedFrames, (std::vector<std::uint64_t>{1}));
  h.Frames(2);
  EXPECT_EQ(w.steps, 4);
}

TEST(Sequences, DeactivationStopsSequencesForGood) {
  EngineHarness h;
  auto& o = h.Make("w");
  auto& w = o.AddComponent<Waiter>();
  w.StartSequence(w.Count());
  // Due after 30 frames, which falls inside the 60 frames spent inactive, so a wait that merely
  // paused or kept running would show up in resumedFrames.
  w.StartSequence(w.WaitThenMark(0.5));
  h.Frames(2);
  // One step at the start plus one for each of the two frames.
  EXPECT_EQ(w.steps, 3);
  o.SetActive(false);
  h.Frames(60);
  o.SetActive(true);
  h.Frames(60);
  EXPECT_EQ(w.steps, 3);
  EXPECT_TRUE(w.resumedFrames.empty());
  EXPECT_EQ(h.engine.Sequences().RunningCount(), 0);
}

TEST(Sequences, StopAllAndDestroyEndSequences) {
  EngineHarness h;
  auto& o = h.Make("w");
  auto& w = o.AddComponent<Waiter>();
  w.StartSequence(w.Count());
  w.StopAllSequences();
  h.Frames(2);
  EXPECT_EQ(w.steps, 1);
  w.StartSequence(w.Count());
  h.engine.Destroy(o);
  h.Frames(2);
  EXPECT_EQ(h.engine.Sequences().RunningCount(), 0);
}

TEST(Sequences, StartingOnInactiveObjectIsRefusedWithWarning) {
  EngineHarness h;
  auto& o = h.Make("w");
  auto& w = o.AddComponent<Waiter>();
  o.SetActive(false);
  w.StartSequence(w.Count());
  // The refusal comes before any of the body runs, not at its first wait.
  EXPECT_EQ(w.steps, 0);
  EXPECT_EQ(h.log.Entries().back().level, platform::LogLevel::Warning);
}

TEST(Sequences, NextPhysicsStepResumesOncePerFixedStep) {
  EngineHarness h;
  // With a physics step as long as a frame, each frame holds one step and five frames give five.
  h.engine.SetFixedDeltaTime(1.0 / 60.0);
  auto& w = h.Make("w").AddComponent<Waiter>();
  w.StartSequence(w.CountPhysics());
  h.Frames(5);
  EXPECT_EQ(w.steps, 5);
}

class Repeater : public platform::Component {
 public:
  std::vector<double> times;
  void Begin(double delay, double period) {
    InvokeRepeating([this] { times.push_back(GetEngine().GetTime().time); }, delay, period);
  }
};

TEST(RepeatingCalls, FirstAfterDelayThenEveryPeriod) {
  EngineHarness h;
  auto& r = h.Make("r").AddComponent<Repeater>();
  r.Begin(180, 120);
  // Calls fall due at 180, 300 and 420 s; the next would be at 540, past the end.
  h.Frames(60 * 500);  // 500 s
  ASSERT_EQ(r.times.size(), 3u);
  const double expected[] = {180, 300, 420};
  // Calls happen only on frames, so each may be up to one frame off its due time.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(r.times[i], expected[i], 1.0 / 60.0 + 1e-9);
}

TEST(RepeatingCalls, ZeroDelayRunsWithNextFramesTimedCallsAndCancelStops) {
  EngineHarness h;
  h.Frames(1);
  auto& r = h.Make("r").AddComponent<Repeater>();
  r.Begin(0, 1);
  EXPECT_TRUE(r.times.empty());
  h.Frames(1);
  ASSERT_EQ(r.times.size(), 1u);
  // One frame had passed before Begin, so the first call comes in frame 2, at 2/60 s.
  EXPECT_NEAR(r.times[0], 2.0 / 60.0, 1e-9);
  r.CancelInvoke();
  // Two seconds would have brought further calls at the period of 1 s.
  h.Frames(120);
  EXPECT_EQ(r.times.size(), 1u);
}

}  // namespace
