#pragma once

// A SQLite file layer for tests that makes one chosen write or sync fail, the way a failing
// disk or a full one would. Installed as the default layer while it exists, so stores opened
// meanwhile go through it; it passes everything else on to the layer it replaced.

#include <sqlite3.h>

namespace prefs_test {

class FaultyFileLayer {
 public:
  enum class Op { Write, Sync };

  FaultyFileLayer();
  ~FaultyFileLayer();
  FaultyFileLayer(const FaultyFileLayer&) = delete;
  FaultyFileLayer& operator=(const FaultyFileLayer&) = delete;

  // From now on, counts operations of `op` from 1 and fails the `n`-th with `code` (e.g.
  // SQLITE_IOERR_WRITE, SQLITE_FULL); with `sticky`, every later one fails too, as a disk
  // that stays full does. n = 0 only counts.
  void Arm(Op op, int n, int code, bool sticky = false);
  void Disarm() { Arm(op_, 0, SQLITE_OK); }
  // Operations of the armed kind seen since Arm, and whether one was failed.
  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] bool Failed() const { return failed_; }

  // Called by the file methods.
  int Next(Op op);

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* base_ = nullptr;
  Op op_ = Op::Write;
  int failAt_ = 0;
  int code_ = SQLITE_OK;
  bool sticky_ = false;
  int count_ = 0;
  bool failed_ = false;
};

}  // namespace prefs_test
