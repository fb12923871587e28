/*
 * Counts engine log entries by level and writes them to a stream as text, with FormatLogEntry
 * giving the stream sink the same line form that the runner's scene checks print to their error
 * stream.
 */
#include "game/run_log.h"

#include <ostream>

namespace duckhouse {

std::string FormatLogEntry(const platform::LogEntry& entry) {
  std::string line(platform::LogLevelName(entry.level));
  line += ": ";
  line += entry.text;
  return line;
}

void CountingLogSink::Write(const platform::LogEntry& entry) {
  switch (entry.level) {
    case platform::LogLevel::Info:
      ++counts_.info;
      break;
    case platform::LogLevel::Warning:
      ++counts_.warning;
      break;
    case platform::LogLevel::Error:
      ++counts_.error;
      break;
  }
}

void StreamLogSink::Write(const platform::LogEntry& entry) {
  if (muted_) return;
  out_ << FormatLogEntry(entry) << '\n';
}

}  // namespace duckhouse
