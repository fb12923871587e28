#pragma once

// Ctrl-C (SIGINT) and SIGTERM end a run as a quit does: the handler only notes the signal,
// and the runner's frame loop looks at the note between frames. A second Ctrl-C while that
// clean stop is under way ends the process at once (exit status 130).

namespace duckhouse {

// Installs the handlers for SIGINT and SIGTERM (the executable does, before a run).
void InstallStopSignals();
// The signal received since the handlers were installed, or 0.
[[nodiscard]] int StopSignalReceived();
// The exit status for a run stopped by `signal`: 128 + its number (130, 143).
[[nodiscard]] int ExitStatusForSignal(int signal);

}  // namespace duckhouse
