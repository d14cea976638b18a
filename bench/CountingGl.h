#pragma once

#include <cstdint>
#include <vector>

#include "support/FakeGl.h"

namespace terravox_bench {

// One draw as the benchmark compares them: mode, count, index type and byte offset (vertex arrays: first as offset).
struct DrawCall {
  int mode = 0;
  int count = 0;
  int type = 0;
  int64_t offset = 0;
  bool operator==(const DrawCall&) const = default;
};

// The tests' fake gl object in its counting kind, for the render benchmark: operations are only counted (no
// argument list, no allocation per call). Draws are kept only while `keepDraws` is set, in storage reserved
// beforehand, so that a benchmark can compare two draw sequences outside its timed loop. Queries answer from the
// public fields as in the recording object.
class CountingGl : public terravox_test::FakeGl {
 public:
  CountingGl() : FakeGl(false) {}

  int64_t calls() const { return callCount(); }
  void resetCalls() { resetCallCount(); }
  bool keepDraws = false;
  std::vector<DrawCall> draws;

  void drawArrays(int mode, int first, int count) override;
  void drawElements(int mode, int count, int type, int64_t offset) override;
};

}  // namespace terravox_bench
