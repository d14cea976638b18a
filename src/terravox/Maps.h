#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Future.h"
#include "terravox/MapItem.h"

namespace terravox {

// Which map picture shows a world point, and where on it. The world assembly registers the pictures from the
// whole island down to the most detailed (town, then acropolis) with `init`; the frame loop asks for the player's
// position while the map overlay is on and places the marker from the answer. A lookup walks the list from the
// last item, so the most detailed picture that holds the point wins.
//
// All static; UI thread only. `init` reads and decodes the pictures on the worker pool, one after the other; a
// picture that is missing or does not decode is printed as one line naming it and stays 0 x 0, so it never
// answers. `init` never fails.
class Maps {
 public:
  // The answer of a lookup: the point's pixel on the picture and the picture.
  struct Hit {
    std::array<double, 2> imagepos;
    std::shared_ptr<MapItem> map;
  };

  // Keeps `items` as the list (in this order), then reads each picture's pixel size into its item.
  static platform::Future<void> init(std::vector<std::shared_ptr<MapItem>> items);
  // The last item of the list whose picture holds (x, y): 0 <= px < width and 0 <= py < height; none when no
  // picture holds it.
  static std::optional<Hit> getMapFromWorldcoords(double x, double y);
  // Empties the list.
  static void reset();

  // The registered pictures in registration order; empty at start.
  static inline std::vector<std::shared_ptr<MapItem>> maplist;
};

}  // namespace terravox
