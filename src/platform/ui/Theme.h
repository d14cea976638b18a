#pragma once

#include <cstdint>

namespace platform::ui {

// The application's dark theme: white primary colour on a 0x121212 surface, the secondary and error accents, and
// white text. `apply` sets Dear ImGui's colours of the current context from these values. UI thread only.
struct Theme {
  static constexpr uint32_t primary = 0xFFFFFFFF;
  static constexpr uint32_t onPrimary = 0xFF000000;
  static constexpr uint32_t secondary = 0xFF03DAC6;
  static constexpr uint32_t onSecondary = 0xFF000000;
  static constexpr uint32_t error = 0xFFCF6679;
  static constexpr uint32_t onError = 0xFF000000;
  static constexpr uint32_t surface = 0xFF121212;
  static constexpr uint32_t background = 0xFF121212;
  static constexpr uint32_t onSurface = 0xFFFFFFFF;
  static constexpr uint32_t onBackground = 0xFFFFFFFF;

  static void apply();
};

}  // namespace platform::ui
