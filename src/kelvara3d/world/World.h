#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::addons {
class PointerLockControls;
}

namespace kelvara3d {

struct MarketQuarter;

// What one start of the game world creates and its handlers share for the life of that world: the terrain's three
// detail layers, the default room and its pair flag, whether this is a first start, the town districts' script
// state and templates, and every listener the start registered outside the page. `StateKelvara3D::initPage` makes
// a new one per start and keeps it in the page's `world`; the page's `close` calls `close` here and drops it, so a
// restart never leaves the old world's handlers wired.
//
// Handlers of the world hold it weakly, or check `closed`, so nothing started for an old world reaches into a new
// one. UI thread only; throws nothing except what the terrain material pass documents.
class World {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Game clock at the routine's start, for the load-time report.
  int64_t startTime = 0;

  // The terrain's detail layers, one shared material each: aerial (64 x 64 repeats, opacity 0.5), map (1 x 1,
  // opacity 0.4) and beach (64 x 64, opacity 1).
  std::shared_ptr<terravox::engine::MeshBasicMaterial> aerialLayer;
  std::shared_ptr<terravox::engine::MeshBasicMaterial> mapLayer;
  std::shared_ptr<terravox::engine::MeshBasicMaterial> beachLayer;
  // Makes the three layers from their loaded pictures: wrapped repeat on both axes, repeated, marked for upload.
  void makeDetailLayers(const std::shared_ptr<terravox::engine::Texture>& aerial,
                        const std::shared_ptr<terravox::engine::Texture>& map,
                        const std::shared_ptr<terravox::engine::Texture>& beach);
  // The terrain material pass for one node: a mesh with a single material gets its Phong material plain (no alpha
  // map, shininess 0, black emissive) and, by its name, a detail layer drawn over it ("acropolis": map, "beach":
  // beach, "surface" without "marenta": aerial). Other nodes and material lists are left alone.
  void applyDetailLayers(terravox::engine::Object3D& node) const;

  // The start's own nodes, kept for the steps that follow the one that made them.
  Pointer terrain;
  Pointer sun;
  Pointer sky;
  std::shared_ptr<terravox::engine::Material> skyMaterial;
  std::shared_ptr<terravox::engine::Light> ambientLight;
  Pointer cloudLayer;
  Pointer sea;

  // The outdoor default room and which of its two pairs of players is current.
  Pointer defaultRoom;
  bool defaultRoomPairFlag = true;
  // Called with true when the player enters the default room and false when he leaves it (the outdoor ambience
  // sets it); nothing happens while it is empty.
  std::function<void(bool entering)> defaultRoomHandler;
  // No saved position was found: the player starts at the default place and sees the guided tour.
  bool firstStart = false;

  // State the town districts' handlers share: flags, remembered times and places, and the templates one district
  // makes for the others (a template is found here by name, never through a global).
  platform::ValueMap scripts;
  std::map<std::string, Pointer> templates;
  // The template made from the asset path `key`. Throws std::runtime_error naming the key when no district placed
  // so far has made it (the step that copies it is then reported as failed).
  Pointer templateOf(const std::string& key) const;

  // The market quarter's handles (town/MarketQuarter.h), which its placement keeps for the quarter's scripts.
  std::shared_ptr<MarketQuarter> marketQuarter;

  // The mouse-look controller over the view; its listeners go with it.
  std::shared_ptr<terravox::addons::PointerLockControls> controls;

  // Adds `listener` to `target` and remembers it, so `close` removes it again.
  void listen(const std::shared_ptr<terravox::engine::EventDispatcher>& target, const std::string& type,
              terravox::engine::EventDispatcher::Listener listener);
  size_t listenerCount() const { return listeners_.size(); }

  // Work to run once, right after the next frame has been drawn.
  void afterNextFrame(std::function<void()> work);
  // Called by the frame loop after it has drawn a frame: runs and forgets the waiting work.
  void frameDrawn();

  // Removes the listeners, disconnects the controls and forgets the start's nodes; afterwards `closed` is true
  // and handlers that still hold the world do nothing.
  void close();
  bool closed = false;

 private:
  struct Registration {
    std::weak_ptr<terravox::engine::EventDispatcher> target;
    std::string type;
    terravox::engine::EventDispatcher::ListenerId id;
  };
  std::vector<Registration> listeners_;
  std::vector<std::function<void()>> afterNextFrame_;
};

}  // namespace kelvara3d
