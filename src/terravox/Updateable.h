#pragma once

namespace terravox {

// Something the frame loop advances once per frame through `Updateables`: the volumetric fires. `delta` is the
// frame time in seconds, `elapsed` the frame clock's elapsed time in seconds.
class Updateable {
 public:
  virtual ~Updateable() = default;
  virtual void update(double delta, double elapsed) = 0;
};

}  // namespace terravox
