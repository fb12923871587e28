#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

enum class LogLevel { Info, Warning, Error };

// The text form used in log files and by the report: "info", "warning", "error".
std::string_view LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
  std::string context;  // name of the context object, empty when none was given
};

// Receives every entry written to the log. Sinks are not owned by the log.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

// The engine log: process-wide, main thread only. Messages are passed on to every sink
// as they stand; the game's fixed texts are produced to the letter by its callers.
class Log {
 public:
  static void Info(std::string_view text, const Object* context = nullptr);
  static void Warning(std::string_view text, const Object* context = nullptr);
  static void Error(std::string_view text, const Object* context = nullptr);
  static void Write(LogLevel level, std::string_view text, const Object* context = nullptr);

  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
};

// Keeps every entry written while it exists; tests read the captured lines.
class LogCapture final : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(const LogEntry& entry) override;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // Texts only, in order.
  std::vector<std::string> Lines() const;
  // Whether some entry's text equals `text` exactly (at `level`, when given).
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
};

}  // namespace platform
