/*
 * Keeps every call that FakeGl reports through onCall, in arrival order, and builds the text forms
 * from them on demand.
 */
#include "support/RecordingGl.h"

#include <algorithm>
#include <utility>

namespace terravox_test {

std::string GLCall::toString() const {
  std::string text = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ", ";
    // Null arguments print as "null"; all others use Value::toString.
    text += args[i].isNull() ? "null" : args[i].toString();
  }
  return text + ")";
}

std::vector<std::string> RecordingGl::callTexts() const {
  std::vector<std::string> texts;
  for (const GLCall& call : calls_) texts.push_back(call.toString());
  return texts;
}

std::vector<std::string> RecordingGl::callTexts(const std::string& name) const {
  std::vector<std::string> texts;
  for (const GLCall& call : calls_) {
    if (call.name == name) texts.push_back(call.toString());
  }
  return texts;
}

// The name must match exactly, case included.
size_t RecordingGl::count(const std::string& name) const {
  return static_cast<size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const GLCall& call) { return call.name == name; }));
}

void RecordingGl::onCall(std::string name, platform::ValueList args) {
  calls_.push_back(GLCall{std::move(name), std::move(args)});
}

}  // namespace terravox_test
