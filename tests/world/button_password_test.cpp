/*
 * Checks a colour-sequence lock: shooting a button raises its click event, and the manager
 * compares the button's colour with the next one expected. A match moves an index forward and a
 * full match fires OnPasswordCorrect and returns the index to 0; a wrong press sends it to 0, or
 * to 1 if that press is the first colour. Puzzle builds the manager with six buttons and counts
 * the successes. The manager listens only while it is enabled, so the tests also look at the
 * buttons' listener lists.
 */
#include "world/button_password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kits/feedback_player.h"
#include "tests/support/harness.h"

namespace {

using testing_support::EngineHarness;
using C = ButtonSequenceType;

// A manager with one button per colour, each in the field of its own colour.
struct Puzzle {
  EngineHarness h;
  S_ButtonPasswordManager* manager = nullptr;
  std::vector<S_ButtonPasswordObject*> buttons;  // by colour number
  int solved = 0;

  explicit Puzzle(std::vector<C> sequence) {
    platform::Object& room = h.Make("PasswordRoom");
    // The loop number is also the colour's enum value, so buttons[0] is Blue and buttons[5] is
    // Brown, in line with the assignments below.
    for (int i = 0; i < 6; ++i) {
      auto& b =
          room.CreateChild("Button" + std::to_string(i)).AddComponent<S_ButtonPasswordObject>();
      b.type = static_cast<C>(i);
      buttons.push_back(&b);
    }
    platform::Object& managerObject = h.Make("Manager");
    managerObject.SetActive(false);  // fields first, as the loader sets them before waking
    manager = &managerObject.AddComponent<S_ButtonPasswordManager>();
    manager->cheatCodeSequence = std::move(sequence);
    manager->Btn_Blue = buttons[0];
    manager->Btn_Red = buttons[1];
    manager->Btn_Green = buttons[2];
    manager->Btn_Yellow = buttons[3];
    manager->Btn_Violet = buttons[4];
    manager->Btn_Brown = buttons[5];
    manager->OnPasswordCorrect.AddListener(this, [this] { ++solved; });
    managerObject.SetActive(true);
  }

  // Picks the button by its place in the list and not by its type field, so a test can change the
  // type and still shoot the same button.
  void Shoot(C colour) { buttons[static_cast<int>(colour)]->OnInteract(); }
};

struct EntryCase {
  const char* name;
  std::vector<C> sequence;
  std::vector<C> presses;
  int solved;
  int index;
};

TEST(ButtonPassword, MatchesPressesAgainstTheSequence) {
  // In the third case, two Reds bring the index to 2. The third Red is wrong but equals the first
  // colour, so the index becomes 1, where Red is expected, and Green then drops it to 0.
  const EntryCase cases[] = {
      {"in order", {C::Red, C::Green, C::Blue}, {C::Red, C::Green, C::Blue}, 1, 0},
      {"a wrong press equal to the first colour restarts at 1",
       {C::Red, C::Green, C::Blue},
       {C::Red, C::Red, C::Green, C::Blue},
       1,
       0},
      {"no partial match survives a wrong press",
       {C::Red, C::Red, C::Green},
       {C::Red, C::Red, C::Red, C::Green},
       0,
       0},
      {"one colour: every press solves", {C::Blue}, {C::Blue, C::Blue, C::Blue}, 3, 0},
      {"solved twice in a row",
       {C::Violet, C::Brown},
       {C::Violet, C::Brown, C::Violet, C::Brown},
       2,
       0},
      {"half entered", {C::Yellow, C::Green, C::Red}, {C::Blue, C::Yellow, C::Green}, 0, 2},
      {"a wrong press elsewhere resets to 0", {C::Yellow, C::Green}, {C::Yellow, C::Red}, 0, 0},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Puzzle p(c.sequence);
    for (C press : c.presses)
      p.Shoot(press);
    EXPECT_EQ(p.solved, c.solved);
    EXPECT_EQ(p.manager->Successes(), c.solved);
    EXPECT_EQ(p.manager->currentSequenceIndex, c.index);
  }
}

TEST(ButtonPassword, APressCountsAsTheButtonsOwnColourAndIsLoggedByName) {
  Puzzle p({C::Brown});
  p.buttons[5]->type = C::Red;    // referred to from Btn_Brown, reports Red
  p.buttons[1]->type = C::Brown;  // referred to from Btn_Red, reports Brown
  // The button at Brown's place now reports Red, so the one-colour sequence isn't solved; the
  // button at Red's place then solves it.
  p.Shoot(C::Brown);
  EXPECT_EQ(p.solved, 0);
  p.Shoot(C::Red);
  EXPECT_EQ(p.solved, 1);
  const std::vector<std::string> lines = p.h.log.Lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"Red", "Brown"}));
}

TEST(ButtonPassword, ListensToItsButtonsOnlyWhileEnabledAndSkipsUnsetOnes) {
  Puzzle p({C::Green, C::Blue});
  p.manager->SetEnabled(false);
  // Cleared while the manager is disabled, so the next enabling has to pass over the unset field
  // and leave that button without a listener.
  p.manager->Btn_Yellow.Reset();
  for (auto* b : p.buttons)
    EXPECT_TRUE(b->OnClicked.Empty());

  p.Shoot(C::Green);
  EXPECT_EQ(p.manager->currentSequenceIndex, 0);  // not counted while disabled
  p.manager->SetEnabled(true);
  EXPECT_TRUE(p.buttons[3]->OnClicked.Empty());
  // A count of 1 shows that enabling again adds the listener back just once; two would count one
  // shot as two presses.
  EXPECT_EQ(p.buttons[2]->OnClicked.Count(), 1);
  p.Shoot(C::Green);
  p.manager->SetEnabled(false);  // a partial entry survives disabling
  p.manager->SetEnabled(true);
  EXPECT_EQ(p.manager->currentSequenceIndex, 1);
  p.Shoot(C::Blue);
  EXPECT_EQ(p.solved, 1);
}

TEST(ButtonPassword, AOnceOnlyButtonReportsEveryShotButPlaysItsFeedbackOnce) {
  Puzzle p({C::Red, C::Red, C::Red});
  S_ButtonPasswordObject& red = *p.buttons[1];
  auto& feedback = red.GetObject().AddComponent<platform::FeedbackPlayer>();
  red.FB_OnInteracted = &feedback;
  // The flag limits the feedback only: the three shots all reach the manager and solve the
  // sequence, while the feedback plays on the first.
  red.OnlyOnce = true;
  for (int i = 0; i < 3; ++i)
    p.Shoot(C::Red);
  EXPECT_EQ(feedback.PlayCount(), 1);
  EXPECT_EQ(p.solved, 1);
}

TEST(ButtonPassword, AButtonWithNoManagerOnlyPlaysItsFeedback) {
  EngineHarness h;
  platform::Object& object = h.Make("Lonely");
  auto& button = object.AddComponent<S_ButtonPasswordObject>();
  auto& feedback = object.AddComponent<platform::FeedbackPlayer>();
  button.FB_OnInteracted = &feedback;
  // Nothing listens to the click event here, and the shot must still work.
  button.OnInteract();
  EXPECT_EQ(feedback.PlayCount(), 1);
}

}  // namespace
