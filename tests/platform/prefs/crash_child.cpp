// Writes to a store until it is killed: each round sets numbered keys, flushes, and only
// then prints the round's number, so every printed number must be in the file.
//
//   prefs_crash_child STORE_PATH

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/prefs/preference_store.h"
#include "tests/platform/prefs/crash_payload.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_crash_child STORE_PATH\n");
    return 2;
  }
  const pid_t parent = getppid();
  auto store = platform::PreferenceStore::Open(argv[1]);
  // Bounded, and stops when the test that started it is gone, so it never runs on alone.
  for (int n = 0; n < 100000 && getppid() == parent; ++n) {
    store->SetInt(crash_payload::NumberKey(n), n);
    store->SetString(crash_payload::TextKey(n), crash_payload::Text(n));
    store->SetInt(crash_payload::kLastKey, n);
    if (!store->Flush()) return 1;
    std::printf("%d\n", n);
    std::fflush(stdout);
  }
  return 0;
}
