// Feeds arbitrary text to Value::fromJson and prints what it accepted back as JSON. A clean refusal is a
// ValueError; anything else, a sanitizer report, a leak, a crash or a stack overflow, is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const platform::Value value =
        platform::Value::fromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = value.toJson();
    static_cast<void>(text);
  } catch (const platform::ValueError&) {
  }
  return 0;
}
