#include "bench/support/house_level.h"

#include <utility>

namespace bench {

HouseLevel::HouseLevel(duckhouse::PlayOptions options) : options_(std::move(options)) {
  loaded_ = game_.LoadScene("Level_1_House");
  if (loaded_) Tick();  // starts the level's components
}

}  // namespace bench
