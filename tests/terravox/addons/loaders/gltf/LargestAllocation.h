#pragma once

// The largest single allocation made through the global operator new, for tests that show an input allocates
// nothing beyond its own size. The count covers every thread of the test executable.

#include <cstddef>

namespace terravox::addons::gltf_test {

// Forgets the allocations made so far.
void resetLargestAllocation();

// The size of the largest allocation since the last reset (or the start).
size_t largestAllocation();

}  // namespace terravox::addons::gltf_test
