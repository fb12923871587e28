#pragma once

// Heap allocations made by this process so far. Every benchmark binary links the replaced
// global operator new (alloc_counter.cpp), which counts each call.
namespace bench {

[[nodiscard]] long Allocations();

}  // namespace bench
