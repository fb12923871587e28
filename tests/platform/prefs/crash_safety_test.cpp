// A child process writes and flushes in a loop and is killed with SIGKILL at a random
// moment; the store it leaves must open cleanly and hold every round the child reported.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/platform/prefs/crash_payload.h"
#include "tests/platform/prefs/temp_store_dir.h"

extern char** environ;

namespace {

// The child's standard output, read line by line.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& storePath) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string program = DH_PREFS_CRASH_CHILD;
    std::string path = storePath;
    char* argv[] = {program.data(), path.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    read_ = fds[0];
  }
  ~ChildProcess() {
    Kill();
    if (read_ >= 0) close(read_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool Started() const { return pid_ > 0 && read_ >= 0; }

  // Reads until `count` complete lines have arrived (or the output ends).
  void ReadLines(std::size_t count) {
    while (lines_.size() < count && ReadMore()) {
    }
  }
  // Kills the child, waits for it, and takes in whatever it printed before dying.
  // Returns whether SIGKILL is what ended it.
  bool Kill() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    while (ReadMore()) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  // Rounds the child reported as flushed; a line cut short by the kill does not count.
  [[nodiscard]] const std::vector<int>& Lines() const { return lines_; }

 private:
  bool ReadMore() {
    char buffer[4096];
    const ssize_t n = read(read_, buffer, sizeof buffer);
    if (n <= 0) return false;
    partial_.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0, end;
    while ((end = partial_.find('\n', start)) != std::string::npos) {
      lines_.push_back(std::stoi(partial_.substr(start, end - start)));
      start = end + 1;
    }
    partial_.erase(0, start);
    return true;
  }

  pid_t pid_ = -1;
  int read_ = -1;
  std::string partial_;
  std::vector<int> lines_;
};

TEST(CrashSafetyTest, KilledWriterLeavesEveryReportedRoundAndNoTornOne) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  // Kill points: a count of reported rounds to wait for, then a random extra delay. Zero
  // kills the child while it may still be creating the file; the long delays run it
  // through WAL checkpoints (about every 450 rounds).
  struct KillPoint {
    std::size_t waitFor;
    int maxDelayUs;
  };
  const KillPoint killPoints[] = {{0, 2000},  {0, 20000},  {1, 5000},    {2, 20000},
                                  {5, 20000}, {30, 20000}, {50, 400000}, {400, 400000}};
  for (std::size_t round = 0; round < std::size(killPoints); ++round) {
    const KillPoint& point = killPoints[round];
    SCOPED_TRACE("kill point " + std::to_string(round));
    prefs_test::TempStoreDir dir;
    const std::string path = dir.File().string();
    ChildProcess child(path);
    ASSERT_TRUE(child.Started());
    child.ReadLines(point.waitFor);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, point.maxDelayUs)(random)));
    ASSERT_TRUE(child.Kill()) << "the child ended before it was killed";
    const std::vector<int>& reported = child.Lines();
    ASSERT_GE(reported.size(), point.waitFor);

    platform::LogCapture log;
    auto store = platform::PreferenceStore::Open(path);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(log.Entries().empty()) << ::testing::PrintToString(log.Lines());

    for (int n : reported) {
      ASSERT_EQ(store->GetInt(crash_payload::NumberKey(n), -1), n);
      ASSERT_EQ(store->GetString(crash_payload::TextKey(n)), crash_payload::Text(n));
    }
    // Beyond the reported rounds, at most the one being flushed when the kill came may be
    // there; whatever is there is whole: each round's three writes arrive together.
    const int last = store->GetInt(crash_payload::kLastKey, -1);
    const int lastReported = reported.empty() ? -1 : reported.back();
    EXPECT_TRUE(last == lastReported || last == lastReported + 1) << last;
    std::set<int> numbers;
    for (const auto& entry : store->Entries()) {
      if (entry.key == crash_payload::kLastKey) continue;
      if (entry.key.starts_with("number_")) {
        const int n = std::stoi(entry.key.substr(7));
        ASSERT_EQ(store->GetInt(entry.key, -1), n);
        numbers.insert(n);
      } else {
        ASSERT_TRUE(entry.key.starts_with("text_")) << entry.key;
        const int n = std::stoi(entry.key.substr(5));
        ASSERT_EQ(store->GetString(entry.key), crash_payload::Text(n)) << "torn text " << n;
        ASSERT_TRUE(store->HasKey(crash_payload::NumberKey(n)));
      }
    }
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(last + 1));
    if (!numbers.empty()) {
      EXPECT_EQ(*numbers.rbegin(), last);
    }
  }
}

}  // namespace
