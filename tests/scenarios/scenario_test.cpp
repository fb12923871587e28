// Runs every scenario folder of tests/scenarios (see README.md there) through the real
// `duckhouse` binary and checks what it reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/game/process.h"

#ifndef DH_DUCKHOUSE
#error "DH_DUCKHOUSE must name the duckhouse binary"
#endif
#ifndef DH_SCENARIO_DIR
#error "DH_SCENARIO_DIR must name the scenario folder"
#endif
#ifndef DH_DATA_DIR
#error "DH_DATA_DIR must name the data folder"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::ReadFile;
using testing_support::RunProcess;
using testing_support::TempDir;

// The allowed difference for plain numbers, and for "$near" when it gives no "within".
constexpr double kTolerance = 1e-6;

// Only folders that hold an expect.json count as scenarios. A directory iterator gives no fixed
// order, so the names are sorted to keep the order of the tests stable.
std::vector<std::string> ListScenarios() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(DH_SCENARIO_DIR)) {
    if (entry.is_directory() && fs::exists(entry.path() / "expect.json"))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether `actual` matches `expected` as README.md says; `where` names the place for
// messages, `why` says what differs.
bool Matches(const json& expected, const json* actual, const std::string& where, std::string& why) {
  // This comes before the check for a missing value, since a null pointer is the very thing wanted
  // here. The presence of the key is enough; its value is not read.
  if (expected.is_object() && expected.contains("$absent")) {
    if (actual) why = where + " should be absent but is " + actual->dump();
    return !actual;
  }
  // A null pointer means that the member does not exist. A JSON null is a value and goes on to the
  // equality test at the end.
  if (!actual) {
    why = where + " is missing";
    return false;
  }
  if (expected.is_object() && expected.contains("$near")) {
    const double within = expected.value("within", kTolerance);
    // A value that is not a number fails here instead of reaching get<double>(), which would throw
    // for it.
    if (actual->is_number() &&
        std::fabs(actual->get<double>() - expected["$near"].get<double>()) <= within)
      return true;
    why = where + " is " + actual->dump() + ", not within " + std::to_string(within) + " of " +
          expected["$near"].dump();
    return false;
  }
  if (expected.is_object()) {
    if (!actual->is_object()) {
      why = where + " is " + actual->dump() + ", not an object";
      return false;
    }
    // Only the expected names are looked up, so a report may hold further members without failing.
    // The first difference ends the walk, and its path, such as report.items[2].name, is what the
    // message shows.
    for (const auto& [name, value] : expected.items()) {
      const json* member = actual->contains(name) ? &(*actual)[name] : nullptr;
      if (!Matches(value, member, where + "." + name, why)) return false;
    }
    return true;
  }
  if (expected.is_array()) {
    // Arrays are stricter than objects: the length must agree and elements are compared position
    // by position.
    if (!actual->is_array() || actual->size() != expected.size()) {
      why = where + " is " + actual->dump() + ", expected " + expected.dump();
      return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (!Matches(expected[i], &(*actual)[i], where + "[" + std::to_string(i) + "]", why))
        return false;
    }
    return true;
  }
  // Numbers are compared as doubles, so 1 matches 1.0 and rounding in the last digits does no
  // harm. Everything else must be equal in type and value.
  if (expected.is_number() && actual->is_number()) {
    if (std::fabs(expected.get<double>() - actual->get<double>()) <= kTolerance) return true;
  } else if (expected == *actual) {
    return true;
  }
  why = where + " is " + actual->dump() + ", expected " + expected.dump();
  return false;
}

// Finds `entry` as whole lines of `text` at or after `from`; npos when absent.
std::size_t FindEntry(const std::string& text, const std::string& entry, std::size_t from) {
  // A hit inside a longer line is passed over and the search goes on one character later. For
  // "Toggled" in "Toggled on\nToggled" the hit at 0 is followed by a space and refused, and the
  // one at 11 ends the text and is returned.
  for (std::size_t at = text.find(entry, from); at != std::string::npos;
       at = text.find(entry, at + 1)) {
    const bool starts = at == 0 || text[at - 1] == '\n';
    const std::size_t end = at + entry.size();
    const bool ends = end == text.size() || text[end] == '\n';
    if (starts && ends) return at;
  }
  return std::string::npos;
}

std::string Substitute(std::string arg, const fs::path& dir) {
  auto replace = [&](const std::string& key, const std::string& value) {
    // The search resumes behind the inserted value; otherwise a value that contained its own key
    // would be replaced without end.
    for (std::size_t at = arg.find(key); at != std::string::npos;
         at = arg.find(key, at + value.size())) {
      arg.replace(at, key.size(), value);
    }
  };
  replace("{dir}", dir.string());
  replace("{data}", DH_DATA_DIR);
  return arg;
}

// Most members are read with a default when absent, so a misspelt name would quietly switch a
// check off. CheckRun refuses names that are not in this set.
const std::set<std::string> kRunMembers = {"description", "verb",      "script",   "args",
                                           "exit",        "report",    "noReport", "log",
                                           "data",        "logAbsent", "stdout",   "stderr",
                                           "audioOut"};

// The loudest sample of a 16-bit PCM WAVE file, 0 to 32768; -1 when it is not one.
int PeakOfWav(const std::string& bytes) {
  // The header is "RIFF", four bytes of size that are not checked here, then "WAVE", so the first
  // chunk starts at byte 12.
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return -1;
  // Reads a little-endian number. Each byte goes through unsigned char first, because a plain char
  // may be signed and a byte of 0x80 or more would then fill the upper bits with ones. The caller
  // must make sure that four bytes are there.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  // Each chunk is a four-byte name, a four-byte size and the content. The loop condition keeps the
  // whole chunk header inside the file.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = u32(at + 4);
    if (bytes.compare(at, 4, "data") == 0) {
      int peak = 0;
      // The size in the header may exceed what was written, so the end is limited to the bytes at
      // hand.
      const std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
      // A last odd byte is half a sample and is left out.
      for (std::size_t i = at + 8; i + 1 < end; i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
        // The sample is widened to int first: the bytes 00 80 are -32768, whose absolute value
        // 32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(v)));
      }
      return peak;
    }
    // Chunks are padded to an even length, so one of size 5 takes 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return -1;
}

// Carries out one run: builds the command line from the run's members, starts the binary, then
// compares exit code, output, report, sound and log. A failed ASSERT leaves only this function, so
// the caller has to look for a fatal failure itself.
void CheckRun(const json& run, const fs::path& dir, const fs::path& store, int index) {
  for (const auto& [name, value] : run.items())
    ASSERT_TRUE(kRunMembers.count(name)) << "unknown member \"" << name << "\" in expect.json";
  SCOPED_TRACE("run " + std::to_string(index + 1) +
               (run.contains("description") ? ": " + run["description"].get<std::string>() : ""));

  // The report, log and audio files go into a directory made for this run, so a file found there
  // cannot be left over from an earlier run. The store comes from the caller and is shared between
  // runs.
  TempDir out;
  const fs::path report = out / "report.json";
  const fs::path log = out / "log.txt";
  const fs::path audio = out / "audio.wav";
  const std::string verb = run.value("verb", "play");
  const std::string data =
      run.contains("data") ? Substitute(run["data"].get<std::string>(), dir) : DH_DATA_DIR;
  std::vector<std::string> args = {verb};
  if (verb == "play") {
    args.insert(args.end(), {"--headless", "--quiet", "--prefs", store.string(), "--data", data,
                             "--report", report.string(), "--log", log.string()});
    // Three cases: without the member, script.jsonl is used if the folder has one; a null asks for
    // no script even then; a string names a file in the folder.
    std::optional<fs::path> script;
    if (!run.contains("script")) {
      if (fs::exists(dir / "script.jsonl")) script = dir / "script.jsonl";
    } else if (!run["script"].is_null()) {
      script = dir / run["script"].get<std::string>();
    }
    if (script) args.insert(args.end(), {"--script", script->string()});
    if (run.contains("audioOut")) args.insert(args.end(), {"--audio-out", audio.string()});
  } else if (verb == "prefs") {
    // The other verbs get only the options they need. A verb not listed here starts with nothing
    // but the scenario's own args.
    args.insert(args.end(), {"--prefs", store.string()});
  } else if (verb == "check") {
    args.insert(args.end(), {"--data", data});
  }
  for (const json& a : run.value("args", json::array()))
    args.push_back(Substitute(a.get<std::string>(), dir));

  // A store of the user's is never touched, whatever the scenario says.
  const auto result = RunProcess(DH_DUCKHOUSE, args, {{"XDG_DATA_HOME", out.Path().string()}});
  const std::string context = "stdout:\n" + result.out + "\nstderr:\n" + result.err;
  // Checked first and fatally, because after a crash the exit code and the files would only give
  // misleading failures.
  ASSERT_EQ(result.signal, 0) << "ended by signal " << result.signal << "\n" << context;
  EXPECT_EQ(result.exitCode, run.value("exit", 0)) << context;

  for (const json& text : run.value("stdout", json::array()))
    EXPECT_NE(result.out.find(text.get<std::string>()), std::string::npos)
        << "stdout lacks " << text << "\n"
        << context;
  for (const json& text : run.value("stderr", json::array()))
    EXPECT_NE(result.err.find(text.get<std::string>()), std::string::npos)
        << "stderr lacks " << text << "\n"
        << context;

  if (run.value("noReport", false)) {
    EXPECT_FALSE(fs::exists(report)) << "a report was written";
  }
  if (run.contains("report")) {
    ASSERT_TRUE(fs::exists(report)) << "no report was written\n" << context;
    // With exceptions turned off a syntax error gives a discarded value, which the next line
    // reports together with the text.
    const json actual = json::parse(ReadFile(report), nullptr, false);
    ASSERT_FALSE(actual.is_discarded()) << "the report is not JSON:\n" << ReadFile(report);
    std::string why;
    EXPECT_TRUE(Matches(run["report"], &actual, "report", why)) << why << "\nreport:\n"
                                                                << actual.dump(2);
  }

  if (run.contains("audioOut")) {
    const int peak = PeakOfWav(ReadFile(audio));
    ASSERT_GE(peak, 0) << "the --audio-out file is not a 16-bit WAVE file\n" << context;
    // Silence must be exact, while sound has to rise above 100 of 32768, so that a few stray low
    // samples do not pass as sound.
    if (run["audioOut"].value("silent", false)) {
      EXPECT_EQ(peak, 0) << "the run's sound should be silent";
    } else {
      EXPECT_GT(peak, 100) << "the run's sound should be heard (peak " << peak << ")";
    }
  }

  const std::string logText = ReadFile(log);
  // The entries must appear in the given order, with others allowed between them. Each search
  // starts behind the last match, so an entry listed twice must be logged twice. A missing entry
  // leaves the position alone, and the ones after it are still looked for.
  std::size_t from = 0;
  for (const json& entry : run.value("log", json::array())) {
    const std::size_t at = FindEntry(logText, entry.get<std::string>(), from);
    EXPECT_NE(at, std::string::npos) << "the log lacks, in order: " << entry << "\nlog:\n"
                                     << logText;
    if (at != std::string::npos) from = at + entry.get<std::string>().size();
  }
  // Unlike the list above, these are searched for in the whole log.
  for (const json& entry : run.value("logAbsent", json::array()))
    EXPECT_EQ(FindEntry(logText, entry.get<std::string>(), 0), std::string::npos)
        << "the log holds " << entry << "\nlog:\n"
        << logText;
}

// The parameter is the name of a scenario folder, not its full path.
class Scenario : public testing::TestWithParam<std::string> {};

TEST_P(Scenario, Runs) {
  const fs::path dir = fs::path(DH_SCENARIO_DIR) / GetParam();
  const json expect = json::parse(ReadFile(dir / "expect.json"), nullptr, false);
  ASSERT_FALSE(expect.is_discarded()) << dir / "expect.json"
                                      << " is not JSON";
  ASSERT_TRUE(expect.is_object()) << "expect.json must hold an object";
  if (expect.contains("description"))
    RecordProperty("description", expect["description"].get<std::string>());

  // Made once for the scenario, so preferences written by one run are there for the next, while
  // separate scenarios do not see each other's.
  TempDir storeDir;
  const fs::path store = storeDir / "prefs.db";
  if (expect.contains("runs")) {
    ASSERT_TRUE(expect["runs"].is_array());
    // Members beside "runs" would have no effect, so they are refused instead of being silently
    // ignored.
    for (const auto& [name, value] : expect.items())
      ASSERT_TRUE(name == "runs" || name == "description")
          << "beside \"runs\", only \"description\" may be given, not \"" << name << "\"";
    for (std::size_t i = 0; i < expect["runs"].size(); ++i) {
      CheckRun(expect["runs"][i], dir, store, static_cast<int>(i));
      // Later runs build on the store that the earlier ones leave behind, so going on after a
      // fatal failure would only add misleading ones.
      if (HasFatalFailure()) return;
    }
  } else {
    CheckRun(expect, dir, store, 0);
  }
}

// GoogleTest accepts only letters, digits and underscores here, so "a-b" becomes "a_b". The
// results must also be unique: folders named "a-b" and "a_b" could not exist side by side.
std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The folders are listed while the tests are being registered at run time, so a new scenario needs
// no rebuild.
INSTANTIATE_TEST_SUITE_P(Folders, Scenario, testing::ValuesIn(ListScenarios()), TestName);
// Without this, finding no scenario at all would itself be reported as a failing test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);

}  // namespace
