#pragma once

#include <memory>

#include "platform/AppLifecycleState.h"
#include "platform/ui/LifecycleObserver.h"

namespace platform::ui {
class UiShell;
}

namespace kelvara3d {

// The application's state: the observer of the application's lifecycle for the rest of the run, registered once
// when the state is made. Its reaction writes `System::appstate`, which the frame loop, heartbeat and ambience
// read. Owned by whoever runs the application (`main`); it must outlive the shell's observers. UI thread only.
class MyAppState : public platform::ui::LifecycleObserver {
 public:
  // Registers the state as the shell's lifecycle observer.
  void initState(platform::ui::UiShell& shell);
  // The application: the splash page as the shell's root page, on the dark theme the shell applies.
  void build(platform::ui::UiShell& shell);
  void didChangeAppLifecycleState(platform::AppLifecycleState state) override;
};

// The application component: a state without fields of its own.
class MyApp {
 public:
  std::unique_ptr<MyAppState> createState() const { return std::make_unique<MyAppState>(); }
};

// Runs `app` in `shell`: makes its state, registers it and shows the splash page. Returns the state, which the
// caller keeps for as long as the shell runs.
std::unique_ptr<MyAppState> runApp(platform::ui::UiShell& shell, const MyApp& app);

}  // namespace kelvara3d
