#pragma once

// Runs a program as a child process for tests that drive the real `duckhouse` binary.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int exitCode = -1;  // the exit status, or -1 when the child did not exit normally
  int signal = 0;     // the signal that ended the child, 0 when it exited
  std::string out;    // everything written to stdout
  std::string err;    // everything written to stderr
};

// Runs `program` with `args`, the current environment plus `env` (which overrides), and waits
// for it. Never goes through a shell: arguments reach the child as they are.
// `whileRunning`, when given, is called with the child's process id once it has started and
// before it is waited for (to signal it, for example).
ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {},
                         const std::function<void(int pid)>& whileRunning = {});

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

}  // namespace testing_support
