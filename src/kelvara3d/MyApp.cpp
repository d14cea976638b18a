/*
 * Wires the application into the shell: runApp makes the state, registers it as the lifecycle
 * observer and builds once. build pushes the splash page only while the navigator's stack is
 * empty, and lifecycle changes are passed on to StateKelvara3D.
 */
#include "kelvara3d/MyApp.h"

#include <memory>

#include "kelvara3d/Kelvara3DSplashPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/ui/UiShell.h"

namespace kelvara3d {

void MyAppState::initState(platform::ui::UiShell& shell) {
  shell.addLifecycleObserver(*this);
}

void MyAppState::build(platform::ui::UiShell& shell) {
  if (shell.navigator().depth() == 0) shell.navigator().push(std::make_shared<Kelvara3DSplashPage>());
}

void MyAppState::didChangeAppLifecycleState(platform::AppLifecycleState state) {
  StateKelvara3D::lifecycleChanged(state);
}

std::unique_ptr<MyAppState> runApp(platform::ui::UiShell& shell, const MyApp& app) {
  std::unique_ptr<MyAppState> state = app.createState();
  state->initState(shell);
  state->build(shell);
  return state;
}

}  // namespace kelvara3d
