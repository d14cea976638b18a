/*
 * Forwards each draw to FakeGl, then appends it to draws only while keepDraws is set.
 */
#include "CountingGl.h"

namespace terravox_bench {

void CountingGl::drawArrays(int mode, int first, int count) {
  FakeGl::drawArrays(mode, first, count);
  // Vertex arrays have no index type, so type is 0 and first goes in the offset field.
  if (keepDraws) draws.push_back({mode, count, 0, first});
}

void CountingGl::drawElements(int mode, int count, int type, int64_t offset) {
  FakeGl::drawElements(mode, count, type, offset);
  if (keepDraws) draws.push_back({mode, count, type, offset});
}

}  // namespace terravox_bench
