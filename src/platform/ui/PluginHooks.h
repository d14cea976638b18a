#pragma once

#include <cstdint>

namespace platform::ui {

// The GL plug-in's exports that the window shell uses, handed over by `main` (the plug-in's interface lies in a
// layer above this one). See the plug-in's PluginExports.h for what each does. Every entry must be set.
struct PluginHooks {
  int32_t (*start)(const char* kind, int32_t width, int32_t height, char* error, int64_t errorCapacity) = nullptr;
  void* (*window)() = nullptr;
  void (*setOverlay)(void (*overlay)(void* userData), void* userData) = nullptr;
  void (*presentAgain)() = nullptr;
  void (*shutdown)() = nullptr;
};

}  // namespace platform::ui
