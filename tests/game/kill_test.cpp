// `duckhouse play` runs that collect ducks and save times, killed with SIGKILL at random
// moments, over and over, on one store. After every kill the store opens as it is (nothing
// moved aside, nothing logged) and nothing saved before is lost: the collection only grows,
// the current time only advances and the best time only improves.
//
// DH_KILL_RUNS sets the number of runs (default 25, the CI run); DH_KILL_SEED replays the
// moments of a failed run (the seed is printed).

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/game/process.h"

#ifndef DH_DUCKHOUSE
#error "DH_DUCKHOUSE must name the duckhouse binary"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Collects the ducks of the first rooms, saving the collection and the time after each,
// then saves the time every ten frames.
std::string CollectingScript() {
  const char* const ducks[] = {"Duck_Living_01",  "Duck_Living_02",  "Duck_Living_03",
                               "Duck_Kitchen_01", "Duck_Kitchen_02", "Duck_Museum_01"};
  std::string script = "{\"frame\": 1, \"load\": \"Level_1_House\"}\n";
  int frame = 10;
  const auto call = [&](int at, const char* component, const char* method) {
    script +=
        fmt::format("{{\"frame\": {}, \"call\": {{\"component\": \"{}\", \"method\": \"{}\"}}}}\n",
                    at, component, method);
  };
  for (const char* duck : ducks) {
    script += fmt::format("{{\"frame\": {}, \"aim\": \"{}\"}}\n", frame, duck);
    script += fmt::format(
        "{{\"frame\": {}, \"mouse\": {{\"button\": \"left\", \"down\": true}}}}\n", frame + 2);
    script += fmt::format(
        "{{\"frame\": {}, \"mouse\": {{\"button\": \"left\", \"down\": false}}}}\n", frame + 3);
    call(frame + 4, "S_DucksCounter", "SaveCollectedDucks");
    call(frame + 5, "S_Chronometer", "SaveTime");
    frame += 20;
  }
  for (int i = 0; i < 20; ++i, frame += 10)
    call(frame, "S_Chronometer", "SaveTime");
  script += fmt::format("{{\"frame\": {}, \"quit\": true}}\n", frame);
  return script;
}

// What a run leaves that a later one must find.
struct Progress {
  std::set<std::string> ducks;
  float currentTime = 0;
  float bestTime = 1e30f;
};

// Opens the store as the game does and reads the progress; fails the test when opening it
// logs anything (a store moved aside, a repair) or leaves files other than its own.
Progress ReadProgress(const fs::path& store) {
  Progress p;
  platform::LogCapture log;
  {
    auto prefs = platform::PreferenceStore::Open(store);
    EXPECT_TRUE(prefs->IsPersistent());
    const nlohmann::json ducks =
        nlohmann::json::parse(prefs->GetString("Level_1_House_Ducks", "{}"), nullptr, false);
    EXPECT_TRUE(ducks.is_object()) << prefs->GetString("Level_1_House_Ducks", "");
    if (ducks.is_object()) {
      for (const auto& [id, collected] : ducks.items())
        if (collected == true) p.ducks.insert(id);
    }
    p.currentTime = prefs->GetFloat("Level_1_House_CurrentTime", 0);
    p.bestTime = prefs->GetFloat("Level_1_House_BestTime", 1e30f);
  }
  for (const auto& entry : log.Entries())
    ADD_FAILURE() << "opening the store logged: " << entry.text;
  const std::string name = store.filename().string();
  for (const auto& file : fs::directory_iterator(store.parent_path())) {
    const std::string f = file.path().filename().string();
    if (f != name && f != name + "-wal" && f != name + "-shm" && f != "script.jsonl")
      ADD_FAILURE() << "a file beside the store: " << f;
  }
  return p;
}

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

TEST(KillTest, RunsKilledAtRandomMomentsLoseNothingSaved) {
  const int runs = EnvNumber("DH_KILL_RUNS", 25);
  const unsigned seed = static_cast<unsigned>(EnvNumber("DH_KILL_SEED", std::random_device{}()));
  std::printf("kill test: %d runs, DH_KILL_SEED=%u\n", runs, seed);
  std::mt19937 random(seed);

  TempDir dir;
  const fs::path store = dir / "prefs.db";
  testing_support::WriteFile(dir / "script.jsonl", CollectingScript());
  const std::vector<std::string> args = {
      "play", "--quiet", "--script", (dir / "script.jsonl").string(), "--prefs", store.string()};

  // How long a whole run takes here, to spread the kills over it: the shortest run seen, so
  // that a first run slowed by a busy machine does not put every kill after the end.
  using Clock = std::chrono::steady_clock;
  const auto timed = [&](const std::function<void(int pid)>& whileRunning) {
    const auto start = Clock::now();
    testing_support::ProcessResult r =
        testing_support::RunProcess(DH_DUCKHOUSE, args, {}, whileRunning);
    return std::pair{r,
                     std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start)};
  };
  const auto [whole, length0] = timed({});
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  long length = length0.count();
  Progress before = ReadProgress(store);
  ASSERT_FALSE(before.ducks.empty()) << "the script collects no duck";

  int killed = 0;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(fmt::format("run {} (DH_KILL_SEED={})", run, seed));
    const long wait = std::uniform_int_distribution<long>(0, length * 11 / 10)(random);
    const auto [r, took] = timed([wait](int pid) {
      std::this_thread::sleep_for(std::chrono::microseconds(wait));
      ::kill(pid, SIGKILL);
    });
    if (r.signal == SIGKILL) {
      ++killed;
    } else {
      ASSERT_EQ(r.exitCode, 0) << r.err;  // it ended before the kill came
      length = std::min(length, static_cast<long>(took.count()));
    }
    const Progress after = ReadProgress(store);
    for (const std::string& duck : before.ducks)
      EXPECT_TRUE(after.ducks.contains(duck)) << duck << " was lost";
    EXPECT_GE(after.currentTime, before.currentTime);
    EXPECT_LE(after.bestTime, before.bestTime);
    if (HasFailure()) break;
    before = after;
  }
  std::printf("kill test: %d of %d runs killed (%d ducks, %.2f s saved in the end)\n", killed, runs,
              static_cast<int>(before.ducks.size()), before.currentTime);
  EXPECT_GT(killed, 0) << "no run was killed before it ended";
}

}  // namespace
