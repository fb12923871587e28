#pragma once

// Log sinks of a headless run: counts by level for the report, and the text form shared by
// the console and `--log FILE` — one entry per line as "info: …", "warning: …" or
// "error: …", with a message's own line breaks kept as they are.

#include <iosfwd>
#include <string>

#include "game/report.h"
#include "platform/engine/log.h"

namespace duckhouse {

// "warning: Action map not found"
[[nodiscard]] std::string FormatLogEntry(const platform::LogEntry& entry);

// Adds itself to the engine log while it exists.
class ScopedLogSink : public platform::LogSink {
 public:
  ScopedLogSink() { platform::Log::AddSink(this); }
  ~ScopedLogSink() override { platform::Log::RemoveSink(this); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;
};

class CountingLogSink final : public ScopedLogSink {
 public:
  void Write(const platform::LogEntry& entry) override;
  [[nodiscard]] const LogCounts& Counts() const { return counts_; }

 private:
  LogCounts counts_;
};

// Writes each entry to a stream (not owned) in the text form above.
class StreamLogSink final : public ScopedLogSink {
 public:
  explicit StreamLogSink(std::ostream& out) : out_(out) {}
  void Write(const platform::LogEntry& entry) override;
  // While muted, entries are dropped (they are shown another way).
  void SetMuted(bool muted) { muted_ = muted; }

 private:
  std::ostream& out_;
  bool muted_ = false;
};

// Mutes a sink (when there is one) for as long as it lives.
class MutedSink {
 public:
  explicit MutedSink(StreamLogSink* sink) : sink_(sink) {
    if (sink_) sink_->SetMuted(true);
  }
  ~MutedSink() {
    if (sink_) sink_->SetMuted(false);
  }
  MutedSink(const MutedSink&) = delete;
  MutedSink& operator=(const MutedSink&) = delete;

 private:
  StreamLogSink* sink_;
};

}  // namespace duckhouse
