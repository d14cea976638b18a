#pragma once

namespace platform {

// Where the application stands in its lifecycle, as the UI shell reports it from the window's events: resumed
// (visible and focused), inactive (visible, focus elsewhere), hidden (minimised), paused (hidden for longer) and
// detached (the window is gone). The game's frame loop, heartbeat and ambience run only while resumed.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// "resumed", "inactive", ...: the names the console lines use.
inline const char* appLifecycleStateName(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::resumed:
      return "resumed";
    case AppLifecycleState::inactive:
      return "inactive";
    case AppLifecycleState::hidden:
      return "hidden";
    case AppLifecycleState::paused:
      return "paused";
    case AppLifecycleState::detached:
      return "detached";
  }
  return "unknown";
}

}  // namespace platform
