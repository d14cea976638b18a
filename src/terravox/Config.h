#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/FireEffect.h"
#include "terravox/PoolObject.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

// The town's scenery from the packaged file "assets/config.json": object definitions made of parts (sprites,
// planes, text planes, models, point lights, fires), the fixed places where copies of each stand, and the places
// that object pools serve. `loadconfig` reads and checks the file; `createAllObjects` builds one template per part
// and puts copies at every fixed place with the place's scale, heading and random jitter; `createPoolObjects` builds
// the pools, whose copies `showPoolsObjects` moves to the places nearest the player on frames in which he moved.
// The world assembly calls the three in that order, each awaited.
//
// Templates are never added to the scene; copies are, and share their template's geometry and materials (sprite
// copies its material). Point lights and fires are made anew for every copy; fires join `Updateables`.
//
// The sprite and plane pictures come from `pictures` (Sprite and Plane unless replaced; tests install stand-ins)
// and the fires from `makeFire`, which the game fills with its fire effect; a part that needs a missing maker fails
// its load with std::logic_error. All static; `config`, the pools and their copies live until `reset` (the page's close).
// `loadconfig` fails with platform::ValueError for text that is not JSON or nests deeper than
// platform::JsonNesting::outsideLimit, and with std::invalid_argument naming the key when the file does not follow
// the format; asset loads fail with their loader's error. UI thread only.
class Config {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  // Makers of the pictures: a group holding one sprite or plane mesh.
  struct PictureMakers {
    std::function<platform::Future<Pointer>(std::string texture, double width, double height, bool ambient,
                                            bool flipx)>
        loadSprite;
    // A new group sharing the given sprite group's picture.
    std::function<Pointer(const Pointer& group)> cloneSprite;
    std::function<platform::Future<Pointer>(std::string texture, double width, double height, bool ambient)>
        loadPlane;
    // Colours are opaque 32-bit ARGB; fontSize and width (the layout width) in logical pixels.
    std::function<platform::Future<Pointer>(std::string text, uint32_t color, double backgroundopacity,
                                            uint32_t backgroundcolor, double fontSize, double width)>
        makeTextPlane;
  };
  // The game's own makers: Sprite and Plane.
  static PictureMakers gamePictures();
  static inline PictureMakers pictures = gamePictures();
  // A new fire for the scene camera, not yet initialised.
  static inline std::function<std::shared_ptr<FireEffect>(const std::shared_ptr<engine::Camera>& camera)> makeFire;

  // The decoded file; empty until `loadconfig`. Building templates writes the parts' defaults into it.
  static inline platform::ValueMap config;

  static platform::Future<void> loadconfig();
  // The first definition of that name not marked "ignore" (a map inside `config`), or null.
  static platform::Value* getObjectByName(const std::string& name);
  // One template per part of the definition that is not ignored, in part order; an unknown part type is skipped
  // with a printed line.
  static platform::Future<std::vector<Pointer>> getObjects3d(std::string name);
  // One copy of a template's part, with the template under its "object3d" (fires: a group holding a new fire's
  // mesh, without "object3d").
  static platform::Future<Pointer> createClone(Pointer templateNode);
  // {"positions": the fixed places of that name not marked "ignore", in file order}.
  static platform::ValueMap getStaticPositionByName(const std::string& name);
  static platform::Future<void> createStaticObjectsByName(std::string name, Pointer scene);
  static platform::Future<void> createAllObjects(Pointer scene);

  // Scale and orientation of a copy from its template's part and a place entry.
  static void setScaleTurn(const engine::Object3D& templateNode, const platform::ValueMap& place,
                           engine::Object3D& node);
  static void setScale(const engine::Object3D& templateNode, const platform::ValueMap& place, engine::Object3D& node);
  static double getTurn(const engine::Object3D& templateNode, const platform::ValueMap& place);
  static double getPitch(const engine::Object3D& templateNode, const platform::ValueMap& place);
  static double getRoll(const engine::Object3D& templateNode, const platform::ValueMap& place);

  // Builds every pool of "poolpositions" with its places and hidden copies; a pool whose definition has no part,
  // or a fire as its first part, is skipped with a printed line.
  static platform::Future<void> createPoolObjects(Pointer scene);
  // Moves the pools' copies to the places nearest the player's world (x, y) once he has moved more than 1 unit
  // along x or y since the last update that did work. A position that is not finite changes nothing.
  static void showPoolsObjects(double x, double y);

  static inline std::vector<std::shared_ptr<PoolObject>> poolObjects;
  // NaN until the first update, so that the first update always works.
  static inline double lastpoolx = std::numeric_limits<double>::quiet_NaN();
  static inline double lastpooly = std::numeric_limits<double>::quiet_NaN();

  // Forgets the file and the pools (the page's close); keeps the makers.
  static void reset();
};

}  // namespace terravox
