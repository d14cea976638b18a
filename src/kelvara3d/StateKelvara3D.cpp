/*
 * Covers the start of the game page's life. Each UI frame builds the input adapter, whose builder
 * records the view size once and draws the display. That first record starts an asynchronous
 * chain: plug-in initialization, a 100 ms pause, context preparation, then the renderer and render
 * target, then the world start. Each step after an await checks the state weakly and prints what
 * fails rather than throwing.
 */
#include "kelvara3d/StateKelvara3D.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "kelvara3d/GuidanceController.h"
#include "platform/BuildContext.h"
#include "platform/Console.h"
#include "platform/Delay.h"
#include "platform/EventLoop.h"
#include "platform/Promise.h"
#include "platform/Rect.h"
#include "platform/ui/UiShell.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"

namespace kelvara3d {

using platform::Console;
using terravox::engine::WebGLMultisampleRenderTarget;
using terravox::engine::WebGLRenderer;
using terravox::engine::WebGLRenderTargetOptions;

StateKelvara3D::StateKelvara3D() : guidanceController(std::make_shared<GuidanceController>()) {
  setUpFrameSteps();
  // Captures this raw; the callback is a field of the state, so it lives no longer than the state.
  mapMarkerUpdate = [this] { updateMapMarker(); };
  connectServices();
}

StateKelvara3D::~StateKelvara3D() {
  removeViewHandlers();
  // A closed world's memory (its scene, renderer and render target, which only this state holds) is free once the
  // fields have gone, after this body. glibc keeps freed memory below the top of its heaps, where the next world's
  // different pattern of blocks leaves much of it unused: it goes back to the system on the loop's next turn.
  if (closing_.valid()) {
    // Only a state that has run a close posts the trim. The task captures nothing, so it touches
    // none of the freed state, and without a current loop nothing is posted.
    if (platform::EventLoop* loop = platform::EventLoop::currentOrNull()) loop->post([] { malloc_trim(0); });
  }
}

platform::GlobalKey<terravox::addons::DomLikeListenableState>& StateKelvara3D::_globalKey() {
  // Made with new and never deleted, so the key stays valid for every page and through teardown at
  // exit.
  static auto* key = new platform::GlobalKey<terravox::addons::DomLikeListenableState>();
  return *key;
}

void StateKelvara3D::build(platform::ui::UiShell& shell) {
  toastQueue = &shell.toasts();
  // Made on the first build only; its builder keeps the shell of that build.
  if (!listenable_) {
    // The adapter's builder runs inside its build, with the adapter's own context.
    listenable_ = std::make_unique<terravox::addons::DomLikeListenable>(_globalKey(),
                                                                        [this, &shell](const platform::BuildContext&) {
                                                                          initSize(shell);
                                                                          _build(shell);
                                                                        });
  }
  const platform::BuildContext context(shell.viewHost(), platform::Rect{0, 0, shell.width(), shell.height()});
  listenable_->build(context);
}

void StateKelvara3D::initSize(platform::ui::UiShell& shell) {
  // Runs once: later builds, even after the view size changes, keep the first size and start no
  // second set-up.
  if (screenSize) return;
  screenSize = std::pair{shell.width(), shell.height()};
  dpr = shell.devicePixelRatio();
  initPlatformState().onComplete([](const platform::Future<void>& done) {
    try {
      done.get();
    } catch (const std::exception& error) {
      Console::print(std::string("GL set-up failed: ") + error.what());
    }
  });
}

platform::Future<void> StateKelvara3D::initPlatformState() {
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  width = screenSize->first;
  height = screenSize->second;
  Console::print("width" + platform::formatDouble(width) + " height" + platform::formatDouble(height));
  glRender = std::make_shared<terravox_gl::TerravoxGlPlugin>();
  // The local copy keeps the plug-in alive across the awaits, even if the state is released
  // meanwhile.
  std::shared_ptr<terravox_gl::TerravoxGlPlugin> plugin = glRender;
  platform::ValueMap options{{"antialias", true},
                             {"alpha", false},
                             {"width", static_cast<int64_t>(std::trunc(width))},
                             {"height", static_cast<int64_t>(std::trunc(height))},
                             {"dpr", dpr}};
  co_await plugin->initialize(std::move(options));
  if (auto self = weak.lock()) self->setState([] {});
  co_await platform::delay(std::chrono::milliseconds(100));
  if (weak.expired()) co_return;
  // Without a texture id there is nothing to show: the view stays empty and no world is built.
  if (!plugin->textureId) co_return;
  co_await plugin->prepareContext();
  // A page disposed during the set-up builds no scene.
  if (auto self = weak.lock()) {
    if (!self->disposed) self->initScene();
  }
}

void StateKelvara3D::initScene() {
  initRenderer();
  initPage().onComplete([](const platform::Future<void>& done) {
    try {
      done.get();
    } catch (const std::exception& error) {
      Console::print(std::string("world start-up failed: ") + error.what());
    }
  });
}

void StateKelvara3D::initRenderer() {
  renderer = std::make_unique<WebGLRenderer>(
      *glRender->gl(),
      platform::ValueMap{{"width", width}, {"height", height}, {"antialias", true}, {"canvas", glRender->element()}});
  renderer->setPixelRatio(dpr);
  renderer->setSize(width, height);
  renderer->shadowMap.enabled = true;
  auto options = std::make_shared<WebGLRenderTargetOptions>(platform::ValueMap{{"format", 1023}});
  // The target is in physical pixels: a 1440 x 900 view at pixel ratio 2 gives 2880 x 1800, with
  // fractions truncated.
  renderTarget = std::make_shared<WebGLMultisampleRenderTarget>(static_cast<int>(std::trunc(width * dpr)),
                                                                static_cast<int>(std::trunc(height * dpr)), options);
  renderTarget->samples = 4;
  renderer->setRenderTarget(renderTarget);
  renderTextureId = renderer->getRenderTargetGLTexture(*renderTarget);
}

void StateKelvara3D::toast(const std::string& text) {
  if (toastQueue) {
    toastQueue->show(text);
  } else {
    // Before the first build, or when a test sets no queue, the text goes to the console.
    Console::print(text);
  }
}

void StateKelvara3D::setValue(terravox::engine::Object3D& object, const std::string& name, double value) {
  object.extra["value"] = value;
  object.extra["namevalue"] = name;
}

void StateKelvara3D::guarded(const std::string& name, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    Console::print(name + " failed: " + error.what());
  } catch (...) {
    // Anything not derived from std::exception is printed without a reason; nothing escapes.
    Console::print(name + " failed");
  }
}

void StateKelvara3D::guarded(const std::string& name, const platform::Future<void>& running) {
  running.onComplete([name](const platform::Future<void>& done) {
    // get rethrows the stored error inside the first guarded, which prints it the same way; a
    // future that succeeded prints nothing.
    if (done.hasError()) guarded(name, [&] { done.get(); });
  });
}

}  // namespace kelvara3d
