#pragma once

#include "platform/AppLifecycleState.h"

namespace platform::ui {

// Hears every change of the application's lifecycle state that the shell reports (focus lost or regained, window
// minimised or restored, window closed). Registered with `UiShell::addLifecycleObserver`; the observer must outlive
// its registration. UI thread only.
class LifecycleObserver {
 public:
  virtual ~LifecycleObserver() = default;
  virtual void didChangeAppLifecycleState(AppLifecycleState state) = 0;
};

}  // namespace platform::ui
