/*
 * Checks the speech bubbles, the callers that feed them lines from lists, and the manager that
 * plays timed sequences of messages. S_BarkObject types a line and takes it away after four
 * seconds, whereas S_BarkUI sets its text at once. Callers hold a counter into a list and ask for
 * the Menu scene when the dog or hell lines run out; the manager gives message i to bubble i with
 * delays in between. The fixtures advance the engine in fixed steps, so moments can be compared
 * exactly, and a recording scene source stands in for real scene loads.
 */
#include "world/barks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "tests/support/harness.h"

namespace {

using platform::TextState;
using testing_support::EngineHarness;

// Frames of a quarter second: times add up exactly.
constexpr double kStep = 0.25;

// Records the scenes asked for and loads none, so the test's own scene stays.
struct SceneRequests final : platform::SceneSource {
  std::vector<std::string> names;
  // An empty builder is returned after the name is noted, so a requested load can be checked
  // without a scene having to exist.
  platform::ObjectBuilder PrepareScene(std::string_view name) override {
    names.emplace_back(name);
    return {};
  }
  platform::ObjectBuilder PrepareTemplate(std::string_view) override { return {}; }
};

struct Barks : ::testing::Test {
  EngineHarness h;
  SceneRequests scenes;

  Barks() { h.engine.SetSceneSource(&scenes); }

  // Plain pointers to an object and its components, which belong to the engine; the struct only
  // saves looking them up again.
  struct Bubble {
    platform::Object* object;
    S_BarkObject* bark;
    platform::TextAnimator* label;
    platform::FeedbackPlayer* feedback;
  };
  // A typed bubble; its typewriter is quick enough to type a short line within a frame.
  Bubble MakeBubble(const std::string& name) {
    platform::Object& o = h.Make(name);
    auto& label = o.AddComponent<platform::TextAnimator>();
    auto& writer = o.AddComponent<platform::Typewriter>();
    // At 40 letters a second, a step of a quarter second covers 10 letters: Woof fits in one
    // frame, while the 11 characters of Second line need two.
    writer.lettersPerSecond = 40;
    writer.disappearLettersPerSecond = 40;
    auto& feedback = o.AddComponent<platform::FeedbackPlayer>();
    auto& bark = o.AddComponent<S_BarkObject>();
    bark.textLabel = &label;
    bark.writer = &writer;
    bark.player = &feedback;
    return {&o, &bark, &label, &feedback};
  }
  S_BarkUI& MakeBarkUI(const std::string& name) {
    platform::Object& o = h.Make(name);
    auto& bark = o.AddComponent<S_BarkUI>();
    bark.textLabel = &o.AddComponent<platform::TextAnimator>();
    bark.player = &o.AddComponent<platform::FeedbackPlayer>();
    return bark;
  }
  // Adds a half before cutting to an int, so the count of frames is rounded: 1.75 seconds is 7
  // steps, 7.5 before the cut, and runs 7 frames.
  void Seconds(double s) { h.Frames(static_cast<int>(s / kStep + 0.5), kStep); }
  // Adds the length of the last step to the engine's time. Tests run a frame of kStep before they
  // first read it, so that the step added is the same at both ends of a measured span.
  double Now() const { return h.engine.GetTime().time + h.engine.GetTime().deltaTime; }
};

// ---- S_BarkObject ----

TEST_F(Barks, ABubbleTypesItsLineThenLetsItDisappearFourSecondsAfterItStarted) {
  Bubble b = MakeBubble("Bubble");
  h.Frames(1, kStep);
  const double start = Now();
  b.bark->Bark("Woof");
  EXPECT_EQ(b.label->Text(), "Woof");
  EXPECT_EQ(b.label->State(), TextState::Revealing);
  EXPECT_EQ(b.label->VisibleText(), "");  // from the first letter
  EXPECT_EQ(b.feedback->PlayCount(), 1);

  // A value of -1 means not seen yet. The loop gives up after 6 seconds, so a line that never
  // disappears fails the check instead of hanging the test.
  double disappearing = -1;
  while (Now() < start + 6 && disappearing < 0) {
    h.Frames(1, kStep);
    if (b.label->State() == TextState::Disappearing) disappearing = Now() - start;
  }
  EXPECT_DOUBLE_EQ(disappearing, 4.0);
  // Four letters vanish in a tenth of a second at this speed, so one second is ample; the label
  // must then be emptied, not just hidden.
  Seconds(1);
  EXPECT_EQ(b.label->State(), TextState::Hidden);
  EXPECT_EQ(b.label->Text(), "");
}

TEST_F(Barks, ANewLineKeepsItsFullFourSecondsWhateverTheLineBeforeIt) {
  Bubble b = MakeBubble("Bubble");
  h.Frames(1, kStep);
  b.bark->Bark("First line");
  Seconds(2);
  b.bark->Bark("Second line");
  Seconds(2);  // the first line's 4 seconds are over: the second line stays
  EXPECT_EQ(b.label->Text(), "Second line");
  EXPECT_EQ(b.label->State(), TextState::Shown);
  // The second line has now stood for 2 + 1.75 = 3.75 seconds, and the next step brings it to its
  // own 4.
  Seconds(1.75);
  EXPECT_EQ(b.label->State(), TextState::Shown);
  Seconds(0.25);
  EXPECT_EQ(b.label->State(), TextState::Disappearing);

  // StopBark takes the line away at once, timer or not.
  b.bark->Bark("Third line");
  Seconds(1);
  // Only 1 of the third line's 4 seconds has passed, so the disappearing can't come from the
  // timer.
  b.bark->StopBark();
  EXPECT_EQ(b.label->State(), TextState::Disappearing);
}

TEST_F(Barks, EmptyLinesAndInactiveBubblesDropTheLineAndDisablingEmptiesTheLabel) {
  Bubble b = MakeBubble("Bubble");
  h.Frames(1, kStep);
  b.bark->Bark("Sit");
  Seconds(1);
  // An empty line is ignored completely: the old text stays, and the feedback count below remains
  // 1.
  b.bark->Bark("");
  EXPECT_EQ(b.label->Text(), "Sit");
  EXPECT_EQ(b.label->State(), TextState::Shown);
  EXPECT_EQ(b.feedback->PlayCount(), 1);

  b.object->SetActive(false);  // disabled: the label is emptied
  EXPECT_EQ(b.label->Text(), "");
  b.bark->Bark("Stay");
  EXPECT_EQ(b.label->Text(), "");

  // Under an inactive parent the bubble is not active either.
  Bubble child = MakeBubble("Child");
  platform::Object& parent = h.Make("Parent");
  // The bubble's own active flag is left alone here; only the parent is switched off, so a check
  // of that flag alone would miss this case.
  child.object->SetParent(&parent);
  parent.SetActive(false);
  child.bark->Bark("Down");
  EXPECT_EQ(child.label->Text(), "");
  // Barking has to give up before it starts its timer, because the engine would log this message
  // for an inactive object.
  EXPECT_FALSE(h.log.Contains("A timed sequence cannot start on an inactive object"));
}

// ---- S_BarkUI ----

TEST_F(Barks, ABarkUISetsTheLineAtOnceAndRestartsItsFeedbackEvenForTheEmptyText) {
  S_BarkUI& bark = MakeBarkUI("DogBubble");
  h.Frames(1, kStep);
  // A long step keeps the player busy, so the second Bark meets a player that is still playing and
  // must start it over.
  bark.player->steps = {{"wait", {}, 10.0f}};
  bark.Bark("Woof");
  EXPECT_EQ(bark.textLabel->Text(), "Woof");
  EXPECT_EQ(bark.textLabel->State(), TextState::Shown);
  EXPECT_TRUE(bark.player->IsPlaying());
  // Unlike S_BarkObject, this type accepts the empty text: the label is hidden and the feedback
  // still plays, giving a count of 2.
  bark.Bark("");
  EXPECT_EQ(bark.textLabel->State(), TextState::Hidden);
  EXPECT_EQ(bark.player->PlayCount(), 2);
  EXPECT_TRUE(bark.player->IsPlaying());
}

// ---- S_BarksCaller and S_BarksCallerMuseum ----

struct Callers : Barks {
  S_BarkUI* dogBubble = nullptr;
  S_BarkUI* darkBubble = nullptr;
  S_BarksCaller* caller = nullptr;
  std::vector<std::string> dogSaid, darkSaid;

  Callers() {
    dogBubble = &MakeBarkUI("DogBubble");
    darkBubble = &MakeBarkUI("DarkBubble");
    caller = &h.Make("Barks").AddComponent<S_BarksCaller>();
    caller->barker = dogBubble;
    caller->barkerDark = darkBubble;
    h.Frames(1, kStep);
  }
  // Records both labels after a call. A call that speaks nothing shows up as a repeat of the line
  // before, so the lists also reveal which bubble stayed still.
  void Note() {
    dogSaid.push_back(dogBubble->textLabel->Text());
    darkSaid.push_back(darkBubble->textLabel->Text());
  }
};

TEST_F(Callers, DogAndHellLinesAreSpokenInOrderThenTheMenuLoads) {
  caller->dogoDialogues = {"Woof", "Follow me"};
  caller->hellDialogue = {"It is warm here"};
  for (int i = 0; i < 3; ++i) {
    caller->CallDogoBark();
    Note();
  }
  // The third call finds the counter at 2, the size of the list: it speaks nothing, leaves the
  // counter there and asks for the Menu scene.
  EXPECT_EQ(dogSaid, (std::vector<std::string>{"Woof", "Follow me", "Follow me"}));
  EXPECT_EQ(caller->progress_CallDogoBark, 2);
  EXPECT_TRUE(scenes.names.empty());  // loads at the end of the frame
  h.Frames(1, kStep);
  EXPECT_EQ(scenes.names, std::vector<std::string>{"Menu"});

  caller->CommentOnHell();
  // With a single hell line, the second call is already past the end and requests Menu a second
  // time, while the dark bubble keeps its line.
  caller->CommentOnHell();
  h.Frames(1, kStep);
  EXPECT_EQ(darkBubble->textLabel->Text(), "It is warm here");
  EXPECT_EQ(dogBubble->textLabel->Text(), "Follow me");
  EXPECT_EQ(scenes.names, (std::vector<std::string>{"Menu", "Menu"}));
}

TEST_F(Callers, SacrificeCommentsCycleAndAnEmptyListOnlyWarns) {
  caller->sacrificeDialogue = {"Brave", "Again?"};
  for (int i = 0; i < 3; ++i) {
    caller->CommentOnSacrifice();
    Note();
  }
  // The third comment wraps round to the first line; unlike the dog lines, this list has no end
  // and loads no scene.
  EXPECT_EQ(dogSaid, (std::vector<std::string>{"Brave", "Again?", "Brave"}));

  caller->sacrificeDialogue.clear();
  caller->CommentOnSacrifice();
  EXPECT_EQ(dogBubble->textLabel->Text(), "Brave");
  EXPECT_TRUE(
      h.log.Contains(platform::LogLevel::Warning, "S_BarksCaller: no sacrifice comments to speak"));
  // A load is only requested at the end of a frame, so checking the names without running one
  // would prove nothing.
  h.Frames(1, kStep);
  EXPECT_TRUE(scenes.names.empty());
}

TEST_F(Callers, ANegativeCounterFromTheDataStartsAgainAtTheFirstLine) {
  caller->dogoDialogues = {"Woof", "Follow me"};
  caller->progress_CallDogoBark = -3;
  caller->CallDogoBark();
  EXPECT_EQ(dogBubble->textLabel->Text(), "Woof");
  EXPECT_EQ(caller->progress_CallDogoBark, 1);
  caller->progress_SacrificeBark = -1;
  caller->sacrificeDialogue = {"Brave"};
  caller->CommentOnSacrifice();
  EXPECT_EQ(dogBubble->textLabel->Text(), "Brave");
}

TEST_F(Barks, MuseumRemarksAreSpokenByNumberWithinTheList) {
  S_BarkUI& bubble = MakeBarkUI("Guide");
  auto& museum = h.Make("Museum").AddComponent<S_BarksCallerMuseum>();
  museum.barker = &bubble;
  museum.Comments = {"A duck of the old world", "Please do not touch"};
  h.Frames(1, kStep);
  museum.StartBark(1);
  EXPECT_EQ(bubble.textLabel->Text(), "Please do not touch");
  // Numbers start at 0, so 2 is just past the end of two remarks. Both calls leave the bubble as
  // it is, but only -1 is logged.
  museum.StartBark(2);
  museum.StartBark(-1);
  EXPECT_EQ(bubble.textLabel->Text(), "Please do not touch");
  EXPECT_EQ(bubble.player->PlayCount(), 1);
  EXPECT_TRUE(
      h.log.Contains(platform::LogLevel::Warning, "S_BarksCallerMuseum: no remark number -1"));
  EXPECT_FALSE(h.log.Contains("S_BarksCallerMuseum: no remark number 2"));
}

// ---- S_BarkManager ----

struct Sequencer : Barks {
  std::vector<Bubble> bubbles;
  S_BarkManager* manager = nullptr;

  Sequencer() {
    platform::Object& o = h.Make("BarkManager");
    manager = &o.AddComponent<S_BarkManager>();
    for (int i = 0; i < 3; ++i) {
      bubbles.push_back(MakeBubble("Bubble" + std::to_string(i)));
      manager->barks.emplace_back(bubbles.back().bark);
    }
    // Gives progress 0 and 1 empty message lists and progress 2 one message per bubble, with the
    // middle one empty.
    manager->messagesPerProgress.resize(3);
    manager->messagesPerProgress[2].messages = {"First", "", "Third"};
    h.Frames(1, kStep);
  }

  // Times, from now, at which each bubble began to speak and to disappear, and at which the
  // sequence ended.
  struct Timeline {
    std::vector<double> spoke = std::vector<double>(3, -1);
    std::vector<double> vanished = std::vector<double>(3, -1);
    double ended = -1;
  };
  // Samples the labels after each frame and keeps only the first time a state is seen; -1
  // therefore means it never occurred within the given seconds.
  Timeline Run(double seconds) {
    Timeline t;
    const double start = h.engine.GetTime().time + h.engine.GetTime().deltaTime;
    while (Now() < start + seconds) {
      h.Frames(1, kStep);
      for (std::size_t i = 0; i < 3; ++i) {
        const TextState s = bubbles[i].label->State();
        if (s == TextState::Revealing && t.spoke[i] < 0) t.spoke[i] = Now() - start;
        if (s == TextState::Disappearing && t.vanished[i] < 0) t.vanished[i] = Now() - start;
      }
      if (manager->RunningSequences() == 0 && t.ended < 0) t.ended = Now() - start;
    }
    return t;
  }
};

TEST_F(Sequencer, OneMessagePerBubbleAfterTheFirstDelayThenOnePerDelay) {
  // The last argument is the delay before the first message and the one before it is the delay
  // after each message.
  manager->DisplayLevelSelectMessages(2, 1.5f, 3.0f);
  EXPECT_EQ(manager->RunningSequences(), 1);
  const Timeline t = Run(11);
  // The first message comes at 3.0, the empty one still takes its turn at 4.5, the third comes at
  // 6.0 and the sequence ends at 7.5. Each bubble vanishes 4 seconds after it spoke, at 7 and 10,
  // without the sequence waiting for it.
  EXPECT_EQ(t.spoke, (std::vector<double>{3.0, -1, 6.0}));  // bubble 1 has no message
  EXPECT_EQ(t.vanished, (std::vector<double>{7.0, -1, 10.0}));
  EXPECT_DOUBLE_EQ(t.ended, 7.5);
  EXPECT_TRUE(h.log.Contains("Progress messages 2 done"));
  EXPECT_TRUE(manager->messagesPerProgress[2].AlreadySeen);

  manager->DisplayLevelSelectMessages(2, 1.5f, 3.0f);  // once per run
  EXPECT_EQ(manager->RunningSequences(), 0);
}

TEST_F(Sequencer, ForceStopEndsTheSequenceAndEveryBubbleDisappearsAtOnce) {
  // This line doesn't come from the sequence, yet ForceStop must clear it too, since it stops all
  // the manager's bubbles.
  bubbles[1].bark->Bark("Still here");
  manager->DisplayLevelSelectMessages(2, 1.5f, 3.0f);
  Seconds(1);
  manager->ForceStop();
  EXPECT_EQ(manager->RunningSequences(), 0);
  EXPECT_EQ(bubbles[1].label->State(), TextState::Disappearing);
  // Eight seconds reach past both moments, 3.0 and 6.0, at which the stopped sequence would have
  // spoken.
  const Timeline t = Run(8);
  EXPECT_EQ(t.spoke, (std::vector<double>{-1, -1, -1}));

  // Disabling the manager stops it the same way.
  manager->DisplayLevelSelectMessages(1, 1, 0);
  // The list is filled after the sequence has started and is still spoken, so messages are read
  // when their turn comes and not when the call is made.
  manager->messagesPerProgress[1].messages = {"Hello"};
  Seconds(0.5);  // spoken at the next frame, typed out in the one after
  EXPECT_EQ(bubbles[0].label->VisibleText(), "Hello");
  manager->SetEnabled(false);
  EXPECT_EQ(bubbles[0].label->State(), TextState::Disappearing);
  EXPECT_EQ(manager->RunningSequences(), 0);
}

TEST_F(Sequencer, NothingStartsWhenDeactivatedOrForAProgressWithoutMessages) {
  // Three lists make 0 to 2 the valid range; 3 and -1 are the nearest values outside it.
  for (int progress : {3, -1}) {
    manager->DisplayLevelSelectMessages(progress, 1, 1);
    EXPECT_EQ(manager->RunningSequences(), 0);
    EXPECT_TRUE(
        h.log.Contains(platform::LogLevel::Warning,
                       "S_BarkManager: no messages for progress " + std::to_string(progress)));
  }
  manager->Activated = false;
  manager->DisplayLevelSelectMessages(2, 1, 1);
  EXPECT_EQ(manager->RunningSequences(), 0);
  // A refused request must not mark the messages as seen, or they would be lost once the manager
  // is activated again.
  EXPECT_FALSE(manager->messagesPerProgress[2].AlreadySeen);
  EXPECT_EQ(manager->messagesPerProgress[2].GetMessage(0), "First");
  // Out-of-range numbers give an empty text, the same value as a message left blank.
  EXPECT_EQ(manager->messagesPerProgress[2].GetMessage(3), "");
  EXPECT_EQ(manager->messagesPerProgress[2].GetMessage(-1), "");
}

TEST_F(Sequencer, TheFirstManagerSurvivesSceneLoadsAndASecondOneRemovesItsWholeObject) {
  EXPECT_EQ(S_BarkManager::Inst.Get(), manager);
  EXPECT_EQ(&manager->GetObject().GetScene(), &h.engine.PersistentScene());
  platform::Object& second = h.Make("SecondManager");
  second.AddComponent<platform::TextAnimator>();
  // A Ref turns false once its object is destroyed, so it can be tested after the frame, where the
  // plain reference could not be used.
  const platform::Ref<platform::Object> secondRef(second);
  auto& other = second.AddComponent<S_BarkManager>();
  (void)other;
  h.Frames(1, kStep);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(S_BarkManager::Inst.Get(), manager);
}

}  // namespace
