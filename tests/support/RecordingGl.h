#pragma once

#include <string>
#include <vector>

#include "platform/Value.h"
#include "support/FakeGl.h"

namespace terravox_test {

// One operation called on the recording gl object: its name and arguments (enums and names as integers, reals as
// doubles, lists as lists, native arrays as "Float32Array(16)", absent pixels as null).
struct GLCall {
  std::string name;
  platform::ValueList args;

  // "bindBuffer(34962, 1)", "clearColor(0.0, 0.5, 0.0, 1.0)", "uniform2fv(3, [1.0, 2.0])".
  std::string toString() const;
};

// A gl object that records every operation instead of calling GL, for call-sequence tests of the renderer and
// its state cache. Names, query answers and the refusal of any real GL call come from FakeGl.
class RecordingGl : public FakeGl {
 public:
  RecordingGl() : FakeGl(true) {}

  const std::vector<GLCall>& calls() const { return calls_; }
  // Every call as text, in order.
  std::vector<std::string> callTexts() const;
  // The calls of one operation, as text.
  std::vector<std::string> callTexts(const std::string& name) const;
  size_t count(const std::string& name) const;
  void clearCalls() { calls_.clear(); }

 protected:
  void onCall(std::string name, platform::ValueList args) override;

 private:
  std::vector<GLCall> calls_;
};

}  // namespace terravox_test
