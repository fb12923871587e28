#include "game/stop_signals.h"

#include <csignal>

#include <unistd.h>

namespace duckhouse {
namespace {

volatile std::sig_atomic_t received = 0;

// Async-signal-safe: sets the flag, or leaves through _exit on a second interrupt.
extern "C" void OnStopSignal(int signal) {
  if (received != 0 && signal == SIGINT) _exit(128 + SIGINT);
  received = signal;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignalReceived() {
  return received;
}

int ExitStatusForSignal(int signal) {
  return 128 + signal;
}

}  // namespace duckhouse
