#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class StateKelvara3D;

// The scripts of the town's two taverns, The Shepherds Baah (served by an old lady) and The Smelly Bottle (served
// by a barmaid), and of the soup kitchen. In a tavern the player orders a dish from a menu board, pays, is walked
// to a seat and sat down, then eats the dish from the table and regains health; the guests play small scenes as
// the player comes near. In the soup kitchen the soup lady and a homeless man talk.
//
// `TavernsQuarter` places the objects, fills the fields below and registers the handlers on their triggers; the
// handlers hold this object weakly and the page state weakly. The two flags live as long as the world: a Restart
// builds a new object. Owns nothing but shared handles to the scene's nodes. UI thread only; throws nothing.
class Taverns {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // One tavern: its menu board, its table (a group holding the two dishes, the chosen dish's command under its
  // extra "chosen"), its server and how it serves.
  struct Tavern {
    Pointer board;
    // The board's highlight scale while its menu is open.
    double boardSelectedScale = 1.05;
    Pointer table;
    Pointer soupBowl;
    Pointer cheese;
    Pointer server;
    // The Shepherds Baah wants more gold than the price; The Smelly Bottle takes exactly the price.
    bool needsMoreThanPrice = false;
    // The walk to the seat (two points), the seat (height 0.3) and its heading.
    std::vector<std::vector<double>> walk;
    double seatX = 0;
    double seatY = 0;
    double seatHeading = 0;
    std::string burp;
    double burpDelay = 0;
    // What the server says 6 s after the meal.
    std::string afterMeal;
    // The Shepherds Baah starts the walk before the hand-over, The Smelly Bottle after it.
    bool walkBeforeHandOver = false;
  };

  // A dish of the menu: its entry, command and price, whether the table shows the plate of cheese (otherwise the
  // soup bowl), and the health after eating it: health x factor + bonus.
  struct Dish {
    const char* text;
    const char* command;
    double price;
    bool cheese;
    double factor;
    double bonus;
  };
  static const std::vector<Dish>& dishes();
  // The dish of that command, or null.
  static const Dish* dish(const std::string& command);

  explicit Taverns(std::weak_ptr<StateKelvara3D> state);

  Tavern shepherdsBaah;
  Tavern smellyBottle;
  Pointer oldLady;
  Pointer wallGazer;
  Pointer barmaid;
  Pointer seaGazer;
  Pointer soupLady;
  Pointer homelessMan;
  bool oldLadyMoved = false;
  bool seaGazerOutside = false;

  // A tap on a menu board: the three dishes at the tap point.
  void menu(Tavern& tavern, const platform::Value& tap);
  // The board's "triggermenu": pays for the dish, shows it on the table and seats the player.
  void order(Tavern& tavern, const platform::Value& command);
  // A tap on a table: the eat entry, while the chosen dish stands on it.
  void eatMenu(Tavern& tavern, const platform::Value& tap);
  // The table's "triggermenu": the chosen dish is eaten.
  void meal(Tavern& tavern);

  // Distance and room triggers (true on entering, false on leaving).
  void oldLadyTrigger(bool entering);
  void wallGazerTrigger(bool entering);
  void barmaidRoom(bool entering);
  void barmaidTrigger(bool entering);
  void seaGazerTrigger(bool entering);
  void soupKitchen(bool entering);

  // The dish shown for a command on this table, or null.
  static Pointer dishNode(const Tavern& tavern, const Dish& dish);

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
