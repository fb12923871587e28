/*
 * Checks how a play script is read, without playing it. A text goes through the fixture's parse
 * helper into the script parser, which gives either errors with their line numbers or a list of
 * steps placed on frames. The handlers found by step name are part of this path: they check the
 * members of their own step and later apply it. Large tables of bad lines cover the refusals, and
 * the remaining tests cover placement, time rounding and the registration of handlers. That
 * registry is shared by the process, so a handler added by one test stays there for the others.
 */
#include "game/script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "game/script_steps.h"
#include "platform/engine/engine.h"
#include "tests/game/process.h"

namespace {

using duckhouse::ParseScript;
using duckhouse::Script;
using duckhouse::ScriptSteps;
using duckhouse::StepCheck;
using duckhouse::StepClock;
using testing::HasSubstr;

// At this rate one second is 60 frames. "t" of 1 after "frame" 100 therefore goes backwards, as it
// falls on frame 60. 1.5 and 1.49 both round up to frame 90, yet are still out of order in
// seconds.
constexpr double kFrameTime = 1.0 / 60.0;

// A data folder holding one scene file, for the "load" step's check.
class ScriptTest : public testing::Test {
 protected:
  // An empty object is enough for the scene, because these tests only need the file to be found by
  // its name. Any other name, such as "Level_2", counts as missing.
  ScriptTest() {
    std::filesystem::create_directory(data_ / "scenes");
    testing_support::WriteFile(data_ / "scenes" / "Level_1_House.json", "{}");
  }

  // Reads from memory, and hands over the data folder so that a "load" step can be checked against
  // the scenes in it.
  Script Parse(const std::string& text, double frameTime = kFrameTime) {
    std::istringstream in(text);
    return ParseScript(in, frameTime, StepCheck{data_.Path()});
  }

  testing_support::TempDir data_;
};

struct BadScript {
  const char* what;
  const char* text;
  int line;             // the line the error names
  const char* message;  // part of the error text
};

// Each script has exactly one error. The good lines around the bad one check that the error
// names the right line and that the rest of the script does not run on its own.
const BadScript kBadScripts[] = {
    {"not JSON", "{\"frame\": 0, \"quit\": tru}", 1, "not JSON"},
    {"truncated JSON", "{\"frame\": 1, \"load\": \"Level_1_House\"", 1, "not JSON"},
    {"plain text", "{\"frame\": 0, \"load\": \"Level_1_House\"}\npress escape\n", 2, "not JSON"},
    {"not an object", "[{\"frame\": 0, \"quit\": true}]", 1, "must be a JSON object"},
    {"no time", "{\"quit\": true}", 1, "has no time"},
    {"two times", "{\"frame\": 1, \"t\": 1, \"quit\": true}", 1, "both \"frame\" and \"t\""},
    {"negative frame", "{\"frame\": -1, \"quit\": true}", 1, "\"frame\" must be a whole number"},
    {"fractional frame", "{\"frame\": 2.5, \"quit\": true}", 1, "\"frame\" must be a whole"},
    {"frame as text", "{\"frame\": \"10\", \"quit\": true}", 1, "\"frame\" must be a whole"},
    {"negative seconds", "{\"t\": -0.5, \"quit\": true}", 1, "\"t\" must be a number"},
    {"seconds too large", "{\"t\": 1e300, \"quit\": true}", 1, "\"t\" is too large"},
    {"frame too large", "{\"frame\": 18446744073709551615, \"quit\": true}", 1,
     "\"frame\" is too large"},
    {"frame too large for an integer", "{\"frame\": 1e23, \"quit\": true}", 1,
     "\"frame\" is too large"},
    {"frame just past 2^53", "{\"frame\": 9007199254740993, \"quit\": true}", 1,
     "\"frame\" is too large"},
    {"no action", "{\"frame\": 3}", 1, "has no action"},
    {"unknown step", "{\"frame\": 3, \"jump\": true}", 1, "unknown step \"jump\""},
    {"two actions", "{\"frame\": 3, \"load\": \"Level_1_House\", \"quit\": true}", 1,
     "more than one action"},
    {"extra member", "{\"frame\": 3, \"load\": \"Level_1_House\", \"speed\": 2}", 1,
     "unexpected member \"speed\" in a \"load\" step"},
    {"member given twice", "{\"frame\": 1, \"frame\": 2, \"quit\": true}", 1,
     "\"frame\" is given twice"},
    {"nested member twice",
     "{\"t\": 1, \"call\": {\"component\": \"A\", \"method\": \"B\", \"method\": \"C\"}}", 1,
     "\"method\" is given twice"},
    {"frames backwards",
     "{\"frame\": 10, \"load\": \"Level_1_House\"}\n{\"frame\": 5, \"quit\": true}", 2,
     "out of time order"},
    {"seconds backwards within one frame",
     "{\"t\": 1.5, \"load\": \"Level_1_House\"}\n{\"t\": 1.49, \"quit\": true}", 2,
     "out of time order"},
    {"seconds before frames",
     "{\"frame\": 100, \"load\": \"Level_1_House\"}\n{\"t\": 1, \"quit\": true}", 2,
     "out of time order"},
    {"quit false", "{\"frame\": 1, \"quit\": false}", 1, "\"quit\" must be true"},
    {"load of a missing scene", "{\"frame\": 1, \"load\": \"Level_2\"}", 1,
     "there is no scene \"Level_2\""},
    {"load outside the data folder", "{\"frame\": 1, \"load\": \"../scenes/Level_1_House\"}", 1,
     "not a plain scene name"},
    {"load of a hidden name", "{\"frame\": 1, \"load\": \".hidden\"}", 1, "not a plain"},
    {"load of a number", "{\"frame\": 1, \"load\": 3}", 1, "must be a scene name"},
    {"call without method", "{\"t\": 4, \"call\": {\"component\": \"S_Chronometer\"}}", 1,
     "has no \"method\""},
    {"call with an extra member",
     "{\"t\": 4, \"call\": {\"component\": \"S_Chronometer\", \"method\": \"SaveTime\", "
     "\"delay\": 1}}",
     1, "unexpected member \"delay\""},
    {"call with a list argument",
     "{\"t\": 4, \"call\": {\"component\": \"S_X\", \"method\": \"Y\", \"arg\": [1]}}", 1,
     "\"arg\" must be"},
    {"call of an unknown type",
     "{\"t\": 4, \"call\": {\"component\": \"S_NoSuchThing\", \"method\": \"Go\"}}", 1,
     "unknown component type \"S_NoSuchThing\""},
    {"key without down", "{\"frame\": 1, \"key\": \"escape\"}", 1, "\"down\" is missing"},
    {"key with a text down", "{\"frame\": 1, \"key\": \"escape\", \"down\": \"yes\"}", 1,
     "\"down\" must be true or false"},
    {"key with an empty name", "{\"frame\": 1, \"key\": \"\", \"down\": true}", 1,
     "non-empty text"},
    {"mouse with two forms", "{\"t\": 1, \"mouse\": {\"delta\": [1, 0], \"position\": [0, 0]}}", 1,
     "\"mouse\" must hold"},
    {"mouse delta of three", "{\"t\": 1, \"mouse\": {\"delta\": [1, 0, 0]}}", 1,
     "\"delta\" must be [x, y]"},
    {"mouse button unknown", "{\"t\": 1, \"mouse\": {\"button\": \"side\", \"down\": true}}", 1,
     "\"button\" must be"},
    {"gamepad stick out of range", "{\"t\": 2, \"gamepad\": {\"leftStick\": [2, 0]}}", 1,
     "from -1 to 1"},
    {"touch without finger", "{\"t\": 2, \"touch\": {\"phase\": \"began\", \"position\": [1, 2]}}",
     1, "has no \"finger\""},
    {"touch with an unknown phase",
     "{\"t\": 2, \"touch\": {\"finger\": 0, \"phase\": \"tap\", \"position\": [1, 2]}}", 1,
     "\"phase\" must be"},
    {"touch with a negative finger",
     "{\"t\": 2, \"touch\": {\"finger\": -1, \"phase\": \"began\", \"position\": [1, 2]}}", 1,
     "\"finger\" must be"},
    {"aim at nothing", "{\"t\": 6, \"aim\": \"\"}", 1, "non-empty text"},
    {"teleport of two numbers", "{\"t\": 6, \"teleport\": [1, 2]}", 1, "[x, y, z]"},
    {"sdk without id", "{\"t\": 5, \"sdk\": {}}", 1, "has no \"id\""},
    {"message not a text", "{\"t\": 5, \"message\": 12}", 1, "\"message\" must be a text"},
};

// Also expects that no steps are given at all, so a caller cannot play the good lines of a bad
// script by mistake.
TEST_F(ScriptTest, EachBadScriptGivesOneErrorOnItsLineAndNoSteps) {
  for (const BadScript& c : kBadScripts) {
    SCOPED_TRACE(c.what);
    const Script script = Parse(c.text);
    // Has to stop on failure, because the lines below read the first error. The message allows for
    // an empty list for the same reason.
    ASSERT_EQ(script.errors.size(), 1u) << (script.errors.empty() ? "" : script.errors[0].message);
    EXPECT_EQ(script.errors[0].line, c.line);
    EXPECT_THAT(script.errors[0].message, HasSubstr(c.message));
    EXPECT_FALSE(script.Ok());
    EXPECT_TRUE(script.steps.empty());
  }
}

TEST_F(ScriptTest, ErrorsStayOnOneLineAndLongNamesAreCutShort) {
  // The error is cut as a whole, not just the name: 160 characters stay at each end. The opening
  // words and quote take 14, which leaves 146 letters in front, and the closing quote leaves 159
  // at the back.
  const std::string longName(100000, 'A');
  const struct {
    const char* what;
    std::string text;
    std::string message;  // the whole error
  } cases[] = {
      {"line break in a step name", "{\"frame\": 1, \"ju\\nmp\": true}",
       "unknown step \"ju\\nmp\""},
      {"control characters in a scene name", "{\"frame\": 1, \"load\": \"Le\\r\\tvel\\u0001\"}",
       "\"load\" step: \"Le\\r\\tvel\\u0001\" is not a plain scene name"},
      {"line break in a type name",
       "{\"frame\": 1, \"call\": {\"component\": \"S_\\nX\", \"method\": \"Y\"}}",
       "\"call\" step: unknown component type \"S_\\nX\""},
      {"long step name", "{\"frame\": 1, \"" + longName + "\": true}",
       "unknown step \"" + std::string(146, 'A') + " ... " + std::string(159, 'A') + "\""},
  };
  // The scripts hold JSON escapes, so the parsed names contain real line breaks and control
  // characters. The errors have to show them as escapes again to stay on one line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Script script = Parse(c.text);
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].message, c.message);
  }
}

// A step that is known but has nothing to apply it gets its own message, so it is not mistaken for
// a misspelt name.
TEST_F(ScriptTest, KnownStepsWithoutTheirPlatformPartAreRefusedAsNotAvailable) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"key", "{\"frame\": 10, \"key\": \"escape\", \"down\": true}"},
      {"mouse", "{\"t\": 1.5, \"mouse\": {\"button\": \"left\", \"down\": true}}"},
      {"gamepad", "{\"t\": 2, \"gamepad\": {\"connected\": true}}"},
      {"touch",
       "{\"t\": 2, \"touch\": {\"finger\": 0, \"phase\": \"began\", \"position\": [100, 900]}}"},
      {"aim", "{\"t\": 6, \"aim\": \"Duck_Kitchen_01\"}"},
      {"teleport", "{\"t\": 6, \"teleport\": [1.0, 0.0, 2.5]}"},
      {"sdk", "{\"t\": 5, \"sdk\": {\"id\": \"0327707308931\"}}"},
      {"message", "{\"t\": 5, \"message\": \"Vivo#true\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const duckhouse::ScriptStepHandler* handler = ScriptSteps::Find(c.name);
    // Even a waiting step must have an entry, as otherwise it would be reported as unknown. The
    // check also guards the use of the pointer below.
    ASSERT_NE(handler, nullptr);
    if (handler->apply) continue;  // its platform part has arrived
    const Script script = Parse(c.text);
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].message,
              std::string("the \"") + c.name + "\" step is not available yet");
  }
}

TEST_F(ScriptTest, EveryBadLineIsListedAndBlankLinesCount) {
  const Script script = Parse(
      "\n"
      "{\"frame\": 0, \"load\": \"Level_1_House\"}\r\n"
      "oops\n"
      "   \n"
      "{\"frame\": 5, \"fly\": 1}\n"
      "{\"frame\": 6, \"quit\": true}\n");
  ASSERT_EQ(script.errors.size(), 2u);
  EXPECT_EQ(script.errors[0].line, 3);
  EXPECT_EQ(script.errors[1].line, 5);
  EXPECT_TRUE(script.steps.empty());
}

TEST_F(ScriptTest, StepsArePlacedOnTheFramesAfterWhichTheyApply) {
  // Traced at 60 frames a second: 0.01 seconds is 0.6 of a frame and rounds up to 1, 1.5 seconds
  // is 90 and 3 seconds is 180. Times in frames and seconds may be mixed as long as they never go
  // back.
  const Script script = Parse(
      "{\"frame\": 0, \"load\": \"Level_1_House\"}\n"
      "{\"t\": 0, \"load\": \"Level_1_House\"}\n"
      "{\"t\": 0.01, \"load\": \"Level_1_House\"}\n"
      "{\"frame\": 10, \"load\": \"Level_1_House\"}\r\n"
      "{\"t\": 1.5, \"load\": \"Level_1_House\"}\n"
      "{\"frame\": 90, \"load\": \"Level_1_House\"}\n"
      "{\"t\": 3, \"quit\": true}\n");
  ASSERT_TRUE(script.Ok()) << script.errors[0].message;
  ASSERT_EQ(script.steps.size(), 7u);
  const std::uint64_t frames[] = {0, 0, 1, 10, 90, 90, 180};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(script.steps[i].frame, frames[i]) << "step " << i;
    EXPECT_EQ(script.steps[i].line, static_cast<int>(i) + 1);
  }
  // A step keeps the clock and time it was written with beside its frame, which is what lets two
  // times within one frame be put in order.
  EXPECT_EQ(script.steps[4].clock, StepClock::Seconds);
  EXPECT_DOUBLE_EQ(script.steps[4].at, 1.5);
  EXPECT_EQ(script.steps[6].action, "quit");
  // The whole parsed line stays with the step, its time included, so a handler can read its
  // members when it applies.
  EXPECT_EQ(script.steps[3].data["frame"], 10);
}

TEST(FrameForSeconds, RoundsUpExceptForRoundingNoise) {
  EXPECT_EQ(duckhouse::FrameForSeconds(0.0, 0.1), 0u);
  // 0.3 / 0.1 is 2.9999999999999996 in doubles: the step belongs to frame 3, not 4.
  EXPECT_EQ(duckhouse::FrameForSeconds(0.3, 0.1), 3u);
  // 3.1 frames round up to 4: a step never applies before its time has come.
  EXPECT_EQ(duckhouse::FrameForSeconds(0.31, 0.1), 4u);
  EXPECT_EQ(duckhouse::FrameForSeconds(1.5, kFrameTime), 90u);
  // A time too large for a frame number, or a negative one, gives no frame at all instead of a
  // wrapped or clamped number.
  EXPECT_EQ(duckhouse::FrameForSeconds(1e300, kFrameTime), std::nullopt);
  EXPECT_EQ(duckhouse::FrameForSeconds(-1.0, kFrameTime), std::nullopt);
}

TEST_F(ScriptTest, RegisteredHandlersCheckTheirOwnMembersAndReplaceWaitingEntries) {
  int applied = 0;
  // Starts without an apply function, which marks the step as known but waiting. The text returned
  // by validate is the error, and an empty one means the step is fine.
  duckhouse::ScriptStepHandler waiting{
      .name = "testProbe",
      .extraMembers = {"strength"},
      .validate = [](const nlohmann::json& step, const StepCheck&) -> std::string {
        if (step.contains("strength") && !step["strength"].is_number())
          return "\"strength\" must be a number";
        return {};
      },
      .apply = {}};
  ScriptSteps::Register(waiting);
  const duckhouse::ScriptStepHandler* before = ScriptSteps::Find("testProbe");
  ASSERT_NE(before, nullptr);
  EXPECT_THAT(Parse("{\"frame\": 1, \"testProbe\": true}").errors.at(0).message,
              HasSubstr("not available yet"));

  // Registers the same name again, now with something to apply, as a platform part would when it
  // is added.
  waiting.apply = [&applied](const nlohmann::json&, duckhouse::StepContext&) { ++applied; };
  ScriptSteps::Register(waiting);
  // Parsed steps hold a pointer to their handler, so the entry has to keep its address when it is
  // replaced.
  EXPECT_EQ(ScriptSteps::Find("testProbe"), before) << "handlers are replaced in place";

  const Script good = Parse("{\"frame\": 1, \"testProbe\": true, \"strength\": 2}");
  ASSERT_TRUE(good.Ok()) << good.errors[0].message;
  ASSERT_EQ(good.steps.size(), 1u);
  platform::Engine engine;
  // Applies the step by hand, as no runner is involved here. An engine without a scene is enough,
  // because this handler only counts.
  duckhouse::StepContext context{engine, good.steps[0].line, false, {}};
  good.steps[0].handler->apply(good.steps[0].data, context);
  EXPECT_EQ(applied, 1);

  // The handler returns just the reason, and the parser puts the name of the step in front of it.
  EXPECT_THAT(
      Parse("{\"frame\": 1, \"testProbe\": true, \"strength\": \"max\"}").errors.at(0).message,
      HasSubstr("\"testProbe\" step: \"strength\" must be a number"));
  // "power" is not among the handler's extra members, so the parser refuses it without the handler
  // having to look for it.
  EXPECT_THAT(Parse("{\"frame\": 1, \"testProbe\": true, \"power\": 1}").errors.at(0).message,
              HasSubstr("unexpected member \"power\""));
}

}  // namespace
