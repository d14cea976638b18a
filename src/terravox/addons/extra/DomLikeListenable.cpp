/*
 * Makes the adapter's state on the first build, ties it to the global key until the adapter is
 * destroyed, and passes every build on to it.
 */
#include "terravox/addons/extra/DomLikeListenable.h"

#include <utility>

namespace terravox::addons {

DomLikeListenable::DomLikeListenable(platform::GlobalKey<DomLikeListenableState>& key, Builder builder)
    : key_(key), builder_(std::move(builder)) {}

DomLikeListenable::~DomLikeListenable() {
  if (state_) key_.detach(*state_);
}

void DomLikeListenable::build(const platform::BuildContext& context) {
  if (!state_) {
    auto state = std::make_unique<DomLikeListenableState>();
    // If attaching throws, the new state is freed and `state_` stays empty, so the next build
    // tries again.
    key_.attach(*state);
    state_ = std::move(state);
  }
  state_->build(context, builder_);
}

}  // namespace terravox::addons
