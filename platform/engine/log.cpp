/*
 * Passes each log message to the registered sinks, in the order they were added. The level helpers
 * all go through Log::Write, which builds one entry and hands it to each sink in turn; with no
 * sinks the message is dropped. LogCapture is a sink that registers itself for its own lifetime
 * and stores what it receives for later queries.
 */
#include "platform/engine/log.h"

#include <algorithm>

#include "platform/engine/object.h"

namespace platform {
namespace {

std::vector<LogSink*>& Sinks() {
  // Created on first use, so a sink may register during static initialization.
  static std::vector<LogSink*> sinks;
  return sinks;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Info(std::string_view text, const Object* context) {
  Write(LogLevel::Info, text, context);
}
void Log::Warning(std::string_view text, const Object* context) {
  Write(LogLevel::Warning, text, context);
}
void Log::Error(std::string_view text, const Object* context) {
  Write(LogLevel::Error, text, context);
}

void Log::Write(LogLevel level, std::string_view text, const Object* context) {
  // The entry copies the text and the object's name, so a stored entry stays readable after the
  // object is gone.
  LogEntry entry{level, std::string(text), context ? context->Name() : std::string()};
  // A sink may add or remove sinks while it writes; walk a copy.
  const std::vector<LogSink*> sinks = Sinks();
  // A sink removed during this walk is still in the copy and still gets the entry, so it must stay
  // alive until the walk ends.
  for (LogSink* sink : sinks)
    sink->Write(entry);
}

void Log::AddSink(LogSink* sink) {
  Sinks().push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
  auto& sinks = Sinks();
  // Takes out every occurrence, even if the sink was added twice; an unknown sink changes nothing.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

LogCapture::LogCapture() {
  Log::AddSink(this);
}
LogCapture::~LogCapture() {
  Log::RemoveSink(this);
}

void LogCapture::Write(const LogEntry& entry) {
  entries_.push_back(entry);
}

std::vector<std::string> LogCapture::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const auto& e : entries_)
    lines.push_back(e.text);
  return lines;
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [&](const LogEntry& e) { return e.text == text; }));
}

}  // namespace platform
