#pragma once

// Stand-in GL entry points for tests of the binding without a GL driver: each records its name and arguments
// (integers in decimal, reals with nine significant digits, addresses in hex) and returns a value the test sets.

#include <GL/glcorearb.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "terravox_gl/openGL/GLSymbolResolver.h"
#include "terravox_gl/openGL/detail/GLEntryPoints.h"

namespace terravox_test {

struct RawCall {
  std::string name;
  std::vector<std::string> args;
};

struct FakeGLState {
  std::vector<RawCall> calls;
  std::map<std::string, uint64_t> results;
  // Values that entry points whose last parameter is a GLint* (glGetShaderiv, glGetIntegerv, ...) write there.
  std::map<std::string, GLint> intOutputs;
};

inline FakeGLState& fakeGL() {
  static FakeGLState state;
  return state;
}

template <typename T>
std::string formatArgument(T value) {
  char text[64];
  if constexpr (std::is_pointer_v<T>) {
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
  } else if constexpr (std::is_floating_point_v<T>) {
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  } else {
    return std::to_string(value);
  }
  return text;
}

template <const char* Name, typename Function>
struct FakeEntryPoint;

template <const char* Name, typename Result, typename... Arguments>
struct FakeEntryPoint<Name, Result (*)(Arguments...)> {
  static Result call(Arguments... arguments) {
    fakeGL().calls.push_back(RawCall{Name, {formatArgument(arguments)...}});
    if constexpr (sizeof...(Arguments) > 0) {
      auto last = std::get<sizeof...(Arguments) - 1>(std::tuple<Arguments...>(arguments...));
      if constexpr (std::is_same_v<decltype(last), GLint*>) {
        const auto output = fakeGL().intOutputs.find(Name);
        if (output != fakeGL().intOutputs.end() && last != nullptr) *last = output->second;
      }
    }
    if constexpr (std::is_pointer_v<Result>) {
      return reinterpret_cast<Result>(static_cast<uintptr_t>(fakeGL().results[Name]));
    } else if constexpr (!std::is_void_v<Result>) {
      return static_cast<Result>(fakeGL().results[Name]);
    }
  }
};

namespace fake_names {
#define TV_FAKE_NAME(name, type) inline constexpr char name[] = #name;
TV_GL_ENTRY_POINTS(TV_FAKE_NAME)
#undef TV_FAKE_NAME
}  // namespace fake_names

// A resolver over the fakes that counts what is asked of it. Names in `missing` are found nowhere; names in
// `dynamicOnly` are not library exports and come from the lookup function.
class FakeResolver : public terravox_gl::GLSymbolResolver {
 public:
  struct Counts {
    int opens = 0;
    std::vector<std::string> exportLookups;
    std::vector<std::string> procLookups;
    std::set<std::string> missing;
    std::set<std::string> dynamicOnly;
    bool failOpen = false;
  };

  explicit FakeResolver(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) {
#define TV_FAKE_ENTRY(name, type) \
  functions_[#name] = reinterpret_cast<void*>(&FakeEntryPoint<fake_names::name, type>::call);
    TV_GL_ENTRY_POINTS(TV_FAKE_ENTRY)
#undef TV_FAKE_ENTRY
  }

  void openLibrary() override {
    ++counts_->opens;
    if (counts_->failOpen) throw std::runtime_error("failed to load OpenGL library libGL.so.1");
  }
  void* libraryExport(const char* name) override {
    counts_->exportLookups.push_back(name);
    if (counts_->dynamicOnly.count(name) != 0) return nullptr;
    return find(name);
  }
  void* procAddress(const char* name) override {
    counts_->procLookups.push_back(name);
    return find(name);
  }

 private:
  void* find(const std::string& name) const {
    if (counts_->missing.count(name) != 0) return nullptr;
    const auto found = functions_.find(name);
    return found == functions_.end() ? nullptr : found->second;
  }

  std::shared_ptr<Counts> counts_;
  std::map<std::string, void*> functions_;
};

}  // namespace terravox_test
