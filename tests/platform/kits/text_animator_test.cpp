#include "platform/kits/text_animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

using platform::TextState;
using testing_support::EngineHarness;

// A label with its typewriter; frames of a quarter second at 4 letters a second type one
// letter per frame, exactly.
struct Bubble {
  EngineHarness h;
  platform::TextAnimator* label = nullptr;
  platform::Typewriter* writer = nullptr;

  Bubble() {
    platform::Object& o = h.Make("Bubble");
    label = &o.AddComponent<platform::TextAnimator>();
    writer = &o.AddComponent<platform::Typewriter>();
    writer->lettersPerSecond = 4;
    writer->disappearLettersPerSecond = 8;
    h.Frames(1);  // started
  }
  void Frames(int n) { h.Frames(n, 0.25); }
};

TEST(TextAnimator, TypesLetterByLetterAtASteadyRateThenHolds) {
  Bubble b;
  b.label->SetText("Woof!");
  EXPECT_EQ(b.label->State(), TextState::Shown);  // set text alone shows it whole
  b.writer->StartShowingText(true);
  EXPECT_EQ(b.label->VisibleText(), "");
  EXPECT_EQ(b.label->State(), TextState::Revealing);
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    b.Frames(1);
    seen.push_back(b.label->VisibleText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"W", "Wo", "Woo", "Woof", "Woof!"}));
  EXPECT_EQ(b.label->State(), TextState::Shown);
  b.Frames(4);
  EXPECT_EQ(b.label->VisibleText(), "Woof!");

  // Uneven frames keep the rate: the fraction of a letter carries over.
  b.writer->StartShowingText(true);
  b.h.Frames(3, 0.1);  // 1.2 letters
  EXPECT_EQ(b.label->VisibleLetters(), 1u);
  b.h.Frames(2, 0.1);  // 2.0 letters
  EXPECT_EQ(b.label->VisibleLetters(), 2u);
}

TEST(TextAnimator, RestartBeginsAgainFromTheFirstLetterAndAPlainStartContinues) {
  Bubble b;
  b.label->SetText("Hello");
  b.writer->StartShowingText(true);
  b.Frames(3);
  b.writer->StartShowingText(false);  // continues from "Hel"
  EXPECT_EQ(b.label->VisibleText(), "Hel");
  b.writer->StartShowingText(true);
  EXPECT_EQ(b.label->VisibleText(), "");
  b.Frames(1);
  EXPECT_EQ(b.label->VisibleText(), "H");

  b.label->SetText("Bye");  // a new text in the middle of a reveal shows whole
  EXPECT_EQ(b.label->State(), TextState::Shown);
  b.writer->StartShowingText(false);  // nothing left to type
  EXPECT_EQ(b.label->State(), TextState::Shown);
}

TEST(TextAnimator, DisappearingTakesLettersFromTheEndThenEmptiesTheLabel) {
  Bubble b;
  b.label->SetText("Grrr");
  b.writer->StartDisappearingText();
  EXPECT_EQ(b.label->State(), TextState::Disappearing);
  b.Frames(1);  // two letters a frame
  EXPECT_EQ(b.label->VisibleText(), "Gr");
  EXPECT_EQ(b.label->Text(), "Grrr");
  b.Frames(1);
  EXPECT_EQ(b.label->State(), TextState::Hidden);
  EXPECT_EQ(b.label->Text(), "");

  // Halfway through a reveal: only what is on display goes.
  b.label->SetText("Grrr");
  b.writer->StartShowingText(true);
  b.Frames(1);
  b.writer->StartDisappearingText();
  b.Frames(1);
  EXPECT_EQ(b.label->State(), TextState::Hidden);

  // Nothing on display: empty at once; a new reveal after that has nothing to type.
  b.writer->StartDisappearingText();
  EXPECT_EQ(b.label->State(), TextState::Hidden);
  b.writer->StartShowingText(true);
  EXPECT_EQ(b.label->State(), TextState::Hidden);
}

TEST(TextAnimator, LettersAreCharactersAndMarkupTagsComeWithTheNextLetter) {
  struct Case {
    const char* text;
    bool richText;
    std::size_t letters;
    std::size_t shown;
    const char* visible;
  };
  const Case cases[] = {
      {"Ça <b>va</b>", true, 5, 4, "Ça <b>v"},
      {"Ça <b>va</b>", true, 5, 5, "Ça <b>va</b>"},
      {"<color=#FF0000>汪汪</color>!", true, 3, 1, "<color=#FF0000>汪"},
      {"a < b > c", true, 9, 3, "a <"},  // not a tag: "< b" starts with a space
      {"<b>x", false, 4, 2, "<b"},
      {"ab\xE2\x82", true, 3, 3, "ab\xE2\x82"},  // cut short at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Bubble b;
    if (!c.richText) b.label->GetObject().AddComponent<platform::Text>().supportRichText = false;
    b.label->SetText(c.text);
    EXPECT_EQ(b.label->LetterCount(), c.letters);
    b.writer->StartShowingText(true);
    b.Frames(static_cast<int>(c.shown));
    EXPECT_EQ(b.label->VisibleText(), c.visible);
  }
}

TEST(TextAnimator, TheLabelWidgetShowsWhatIsOnDisplayAndLendsItsTextAtFirst) {
  EngineHarness h;
  platform::Object& o = h.Make("Sign");
  auto& widget = o.AddComponent<platform::RichText3D>();
  widget.text = "Beware of the dog";
  o.SetActive(false);  // fields first, as the loader sets them before waking
  auto& label = o.AddComponent<platform::TextAnimator>();
  auto& writer = o.AddComponent<platform::Typewriter>();
  writer.lettersPerSecond = 4;
  writer.disappearLettersPerSecond = 4;
  o.SetActive(true);
  EXPECT_EQ(label.Text(), "Beware of the dog");
  EXPECT_EQ(label.State(), TextState::Shown);

  label.SetText("<b>Woof</b>");
  writer.StartShowingText(true);
  EXPECT_EQ(widget.text, "");
  h.Frames(2, 0.25);
  EXPECT_EQ(widget.text, "<b>Wo");
  h.Frames(2, 0.25);
  EXPECT_EQ(widget.text, "<b>Woof</b>");
  writer.StartDisappearingText();
  h.Frames(1, 0.25);
  EXPECT_EQ(widget.text, "<b>Woo");
  h.Frames(3, 0.25);
  EXPECT_EQ(widget.text, "");
  EXPECT_EQ(label.State(), TextState::Hidden);
}

TEST(TextAnimator, ARateNotAboveZeroActsAtOnce) {
  for (const float rate : {0.0f, -3.0f}) {
    Bubble b;
    b.writer->lettersPerSecond = rate;
    b.writer->disappearLettersPerSecond = rate;
    b.label->SetText("Sit");
    b.writer->StartShowingText(true);
    EXPECT_EQ(b.label->State(), TextState::Shown);
    b.writer->StartDisappearingText();
    EXPECT_EQ(b.label->State(), TextState::Hidden);
  }
}

}  // namespace
