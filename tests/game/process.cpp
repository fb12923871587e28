/*
 * Runs a program to its end and returns its exit status or signal with everything it printed.
 * Output goes to files in a temporary folder rather than pipes, so a child that prints a lot
 * cannot block on a full pipe while this process waits for it. The folder and file helpers serve
 * both this function and the tests.
 */
#include "tests/game/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;

ProcessResult RunProcess(const fs::path& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env,
                         const std::function<void(int pid)>& whileRunning) {
  TempDir outputs;
  const fs::path outPath = outputs / "stdout";
  const fs::path errPath = outputs / "stderr";

  std::vector<std::string> argStrings;
  argStrings.push_back(program.string());
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argStrings, so that vector must be complete before they are taken and
  // must outlive the spawn.
  for (auto& a : argStrings)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  // A map keeps one entry per name, so `env` replaces inherited values instead of adding
  // duplicates. An empty value is passed on as "DISPLAY=", which sets the variable rather than
  // removing it.
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env)
    merged[k] = v;
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : merged)
    envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envStrings)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (spawned != 0) {
    throw std::system_error(spawned, std::generic_category(), "cannot start " + program.string());
  }
  // Called before waitpid: until the child is reaped its pid is not reused, so a kill from the
  // callback cannot hit another process, even when the child has already ended.
  if (whileRunning) whileRunning(static_cast<int>(pid));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  ProcessResult result;
  // At most one of these two applies; the other field keeps its default.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "duckhouse-test-" << std::hex << random();
    const fs::path candidate = fs::temp_directory_path() / name.str();
    // False means the name is already taken, so another is tried; other errors throw.
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that is missing or empty gives an empty string, without an error.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testing_support
