#include "platform/engine/ref.h"

#include <vector>

namespace platform {
namespace {

struct LivenessTable {
  std::vector<std::uint32_t> generations;
  std::vector<std::uint32_t> free;
};

// Never destroyed: a Trackable held by a static object (an asset cached in a static, say) may
// be destroyed during static destruction in any order relative to this table, so the table
// must outlive every object. It is still reachable at exit, so leak checkers stay quiet.
LivenessTable& Table() {
  static LivenessTable* const table = new LivenessTable;
  return *table;
}

}  // namespace

Trackable::Trackable() {
  auto& t = Table();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(t.generations.size());
    t.generations.push_back(1);
  }
  generation_ = t.generations[slot_];
}

Trackable::~Trackable() {
  MarkDestroyed();
  Table().free.push_back(slot_);
}

bool Trackable::IsAlive() const {
  return !marked_;
}

bool Trackable::IsCurrent(std::uint32_t slot, std::uint32_t generation) {
  const auto& g = Table().generations;
  return slot < g.size() && g[slot] == generation;
}

void Trackable::MarkDestroyed() {
  if (marked_) return;
  marked_ = true;
  ++Table().generations[slot_];
}

}  // namespace platform
