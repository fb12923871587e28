#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "game/check_command.h"

// What `duckhouse check` printed for a data folder, and its exit status.
struct CheckRun {
  int status;
  std::string out;
};

inline CheckRun Check(const std::filesystem::path& dir) {
  std::ostringstream out;
  const int status = RunCheckCommand(dir, out);
  return {status, out.str()};
}
