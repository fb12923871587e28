/*
 * Wraps SQLite's default VFS in one that forwards calls to it but can make a chosen write or sync
 * return an error. The constructor copies the current default and registers the copy in its place;
 * Open then pairs each file SQLite opens with a real file of the base. Write and Sync first ask
 * the live layer's Next whether to fail, while the other file methods forward at once. The layer
 * is reached through one global pointer, so only one may exist at a time.
 */
#include "tests/platform/prefs/faulty_vfs.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace prefs_test {
namespace {

// SQLite passes file methods only the file, so Write and Sync find the layer here. While it is
// null they forward without counting.
FaultyFileLayer* active = nullptr;

// A file of the layer: our methods first, the base layer's file after them.
struct FaultyFile {
  // Must stay the first member: SQLite hands back a sqlite3_file pointer, which Real casts to
  // FaultyFile.
  sqlite3_file base;  // pMethods points at our table
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<FaultyFile*>(f)->real;
}

int Close(sqlite3_file* f) {
  sqlite3_file* real = Real(f);
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  // Open allocated this block separately, and the base's xClose does not free it.
  sqlite3_free(real);
  return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xRead(Real(f), buf, n, at);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // A failed write returns before the base is called, so none of its bytes reach the file.
  if (const int rc = active ? active->Next(FaultyFileLayer::Op::Write) : SQLITE_OK; rc != SQLITE_OK)
    return rc;
  return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (const int rc = active ? active->Next(FaultyFileLayer::Op::Sync) : SQLITE_OK; rc != SQLITE_OK)
    return rc;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

// Version 2: shared memory (WAL mode) but no memory mapping, so every page goes through
// xWrite.
const sqlite3_io_methods kMethods = {
    .iVersion = 2,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

// SQLite calls xClose after a failed open if pMethods is set, so it stays null until the base has
// opened the file. On failure the real file's block is therefore freed here, not in Close.
int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
  auto* f = reinterpret_cast<FaultyFile*>(file);
  f->base.pMethods = nullptr;
  f->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
  if (!f->real) return SQLITE_NOMEM;
  std::memset(f->real, 0, static_cast<std::size_t>(base->szOsFile));
  const int rc = base->xOpen(base, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    sqlite3_free(f->real);
    return rc;
  }
  f->base.pMethods = &kMethods;
  return SQLITE_OK;
}

}  // namespace

FaultyFileLayer::FaultyFileLayer() {
  // Throwing before anything is registered leaves the first layer in place, since this object's
  // destructor will not run.
  if (active) throw std::logic_error("one faulty file layer at a time");
  // Must come before registering, or the lookup would find this layer itself.
  base_ = sqlite3_vfs_find(nullptr);
  vfs_ = *base_;  // the base's path, randomness and time functions
  vfs_.iVersion = 1;
  vfs_.szOsFile = static_cast<int>(sizeof(FaultyFile));
  vfs_.zName = "dh-faulty";
  vfs_.pNext = nullptr;
  // Open and the lambdas below take the base from here, because its methods must be given their
  // own vfs.
  vfs_.pAppData = base_;
  vfs_.xOpen = Open;
  vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
    auto* b = static_cast<sqlite3_vfs*>(v->pAppData);
    return b->xDelete(b, name, sync);
  };
  vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
    auto* b = static_cast<sqlite3_vfs*>(v->pAppData);
    return b->xAccess(b, name, flags, out);
  };
  vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
    auto* b = static_cast<sqlite3_vfs*>(v->pAppData);
    return b->xFullPathname(b, name, n, out);
  };
  active = this;
  sqlite3_vfs_register(&vfs_, 1);
}

// Open connections still point at vfs_, so stores must be destroyed before the layer.
FaultyFileLayer::~FaultyFileLayer() {
  sqlite3_vfs_unregister(&vfs_);
  active = nullptr;
}

void FaultyFileLayer::Arm(Op op, int n, int code, bool sticky) {
  op_ = op;
  failAt_ = n;
  code_ = code;
  sticky_ = sticky;
  count_ = 0;
  failed_ = false;
}

// With failAt_ 3, calls 1 and 2 pass, call 3 fails and call 4 passes, or fails too if sticky. With
// 0 nothing fails but calls are still counted.
int FaultyFileLayer::Next(Op op) {
  if (op != op_) return SQLITE_OK;
  ++count_;
  if (failAt_ > 0 && (count_ == failAt_ || (sticky_ && count_ > failAt_))) {
    failed_ = true;
    return code_;
  }
  return SQLITE_OK;
}

}  // namespace prefs_test
