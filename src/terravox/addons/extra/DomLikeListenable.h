#pragma once

#include <functional>
#include <memory>

#include "platform/BuildContext.h"
#include "platform/GlobalKey.h"
#include "terravox/addons/extra/DomLikeListenableState.h"

namespace terravox::addons {

// The input adapter round the game view: it turns the window's pointer and key events over the view into named,
// browser-like events for listeners registered on its state (`DomLikeListenableState`, which see). The game page
// owns it and its global key, and builds it every frame as the body of the page; the first build mounts the state
// on the key, through which the world assembly and the controls reach it. The key must outlive the adapter.
//
// UI thread only. `build` throws std::logic_error when the key already names another adapter's state, and lets out
// whatever the builder throws.
class DomLikeListenable {
 public:
  using Builder = std::function<void(const platform::BuildContext&)>;

  DomLikeListenable(platform::GlobalKey<DomLikeListenableState>& key, Builder builder);
  ~DomLikeListenable();
  DomLikeListenable(const DomLikeListenable&) = delete;
  DomLikeListenable& operator=(const DomLikeListenable&) = delete;

  platform::GlobalKey<DomLikeListenableState>& key() const { return key_; }
  // Builds the child view (the game's texture view and heads-up display) on every build.
  const Builder& builder() const { return builder_; }

  // Builds the adapter into `context`, whose box is the adapter's area in the window.
  void build(const platform::BuildContext& context);

 private:
  platform::GlobalKey<DomLikeListenableState>& key_;
  Builder builder_;
  std::unique_ptr<DomLikeListenableState> state_;
};

}  // namespace terravox::addons
