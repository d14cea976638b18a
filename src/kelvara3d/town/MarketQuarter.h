#pragma once

#include <memory>

#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"

namespace platform {
class AudioPlayer;
}
namespace terravox {
class FireEffect;
}

namespace kelvara3d {

class Shop;
class StateKelvara3D;
class World;

// The market quarter of the town: the bank, the beggar's courtyard, the second gaming room, the bottle shop, the
// brewery, the butcher, the prison exercise yard, the chapel, the hardware store, the knights' lodging, three homes
// and the trading store. `placeMarketQuarter` fills the district's slot of `Town`: it places the rooms, characters
// and props in their fixed order (which fixes the order of random draws and registrations), wires the shops
// (`Shop`) and keeps, in this struct owned by the world (`World::marketQuarter`), the handles that the quarter's
// other scripts attach to: the bank's counter and manager, and every room, character and prop the townsfolk react
// through. Those scripts run right after this district; each handle below names what it is for. Every character
// listed here already has its distance trigger (box half-size given beside it), every room its room trigger, and
// every touch-triggered prop its touch trigger: the later scripts only add listeners.
//
// Templates that later districts copy go to `World::templates` under the asset path they were made from (e.g.
// "assets/actors/knight.glb", "assets/actors/citizen42.jpg", "assets/models/torch.glb").
//
// UI thread only. A missing template of an earlier district (the armourer, amon, "citizen6") fails the placement
// with std::runtime_error naming it.
struct MarketQuarter {
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // ---- Rooms (each with its room trigger) ----
  Pointer bankRoom;
  Pointer courtyardRoom;
  Pointer gamingRoom;
  // Room trigger: the owner's tasting.
  Pointer bottleShopRoom;
  Pointer breweryRoom;
  Pointer butcherRoom;
  // Room trigger: the exercise sound.
  Pointer exerciseYardRoom;
  Pointer chapelRoom;
  Pointer hardwareRoom;
  Pointer lodgingRoom;
  Pointer oldLadyRoom;
  Pointer leanneRoom;
  // Room trigger: the home visit.
  Pointer jeremyRoom;
  Pointer tradingRoom;

  // ---- Characters (distance trigger half-size in brackets) ----
  Pointer bankManager;       // "bankmanager" (1): greeting
  Pointer beggar;            // "begger" (2): begging
  Pointer dealer2;           // (1): dealer's call
  Pointer citizen62;         // no trigger
  Pointer bottleShopOwner;   // no trigger; the bottle shop room's trigger acts
  Pointer brewer;            // "citizen" (1): brewer's talk
  Pointer butcher;           // (1): chatter
  Pointer rat;               // (4): scurry
  Pointer ratWatcher;        // (1): chatter; also has a custom trigger
  Pointer exerciseTemplate;  // never in the scene
  Pointer prisoner;          // (2): chatter
  Pointer prisoner2;         // no trigger
  Pointer guard;             // the instructor (2): chatter
  Pointer prayingCitizen;    // "citizen5" (2): prayers
  Pointer storeman;          // no trigger
  Pointer tableKnight;       // the knight at the table (1.3): greeting
  Pointer oldLady;           // "oldlady" (1.5): talk
  Pointer leanne;            // (1.5): talk
  Pointer jeremy;            // no trigger; Jeremy's room acts
  Pointer sarah;             // no trigger
  Pointer storeman2;         // (1.5): trader's chatter

  // ---- Props ----
  // The bank's counter: touch trigger, label "Click for banking"; the bank attaches its opener and commands.
  Pointer bankMoney;
  Pointer bottleShopSign;
  Pointer shopBottle;
  Pointer barrel;
  Pointer butcherCounter;
  Pointer chapelLight;
  Pointer hardwareCounter;
  Pointer shopBucket;
  Pointer shopBroom;
  Pointer shopTorch;
  // The torch's flame (a volumetric fire, in the update list) and its light.
  std::shared_ptr<terravox::FireEffect> torchFire;
  Pointer torchLight;
  // Takeable with "Eat": its "triggermenu" gets the pie listener.
  Pointer applePie;
  Pointer oldLadyBucket;
  // The candle sprite of the old lady's home (Jeremy's home has a copy).
  Pointer candle;
  Pointer leanneBroom;
  // Takeable without pick-up: its "triggermenu" gets the bread listener.
  Pointer bread;
  // Distance trigger 0.5: the bed listener.
  Pointer bed;
  Pointer tradingCounter;

  // ---- The shops ----
  std::shared_ptr<Shop> bottleShop;
  std::shared_ptr<Shop> brewery;
  std::shared_ptr<Shop> butcherShop;
  std::shared_ptr<Shop> hardwareStore;
  std::shared_ptr<Shop> tradingStore;

  // ---- Script state of the townsfolk, set up here ----
  // The knight at the table starts seated.
  bool tableKnightSeated = true;
  // Jeremy's home: whether the player was warned after stealing the bread.
  bool jeremyWarned = false;
  // The exercise yard's kept sound player (none at start).
  std::shared_ptr<platform::AudioPlayer> exerciseSound;
};

// Places the market quarter into the world (the district's slot of `Town`) and keeps its handles in
// `world.marketQuarter`.
platform::Future<void> placeMarketQuarter(StateKelvara3D& state, World& world);

}  // namespace kelvara3d
