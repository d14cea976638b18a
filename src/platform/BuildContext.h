#pragma once

#include "platform/Rect.h"

namespace platform {

class ViewHost;

// Where a component is being built: the window's `ViewHost` (its focus scope, post-frame callbacks and pointer
// listeners) and the component's box in the window. Handed to a component's build and kept by the handlers it
// registers, which convert window positions into the box's own coordinates with it. A small value; the host must
// outlive every copy.
class BuildContext {
 public:
  BuildContext(ViewHost& host, Rect box) : host_(&host), box_(box) {}

  ViewHost& host() const { return *host_; }
  const Rect& box() const { return box_; }
  // A window position in the box's coordinates (origin at its top-left corner).
  double localX(double windowX) const { return windowX - box_.left; }
  double localY(double windowY) const { return windowY - box_.top; }

 private:
  ViewHost* host_;
  Rect box_;
};

}  // namespace platform
