// The property office: the lady's chatter, the property menu and the refusal.
#include "kelvara3d/town/PropertyOffice.h"

#include <memory>
#include <string>

#include "kelvara3d/town/detail/NewsroomParts.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/TouchTrigger.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace kelvara3d {

using platform::Console;
using terravox::BaseObject;

// Built once, on the first call, as a function-local static and returned by reference. The header
// row carries text only, and both property rows share the command "buy", so the "triggermenu"
// handler cannot tell them apart; it never reads the command at all, which is why every choice
// gets the same refusal.
const std::vector<MenuEntry>& PropertyOffice::menu() {
  static const std::vector<MenuEntry> entries{
      MenuEntry{{"text", "Real Estate For Sale"}},
      MenuEntry{{"text", "Marenta Gaming House: 1000"}, {"command", "buy"}},
      MenuEntry{{"text", "Tasty Restaurant: 1000"}, {"command", "buy"}},
  };
  return entries;
}

void PropertyOffice::watchLady(StateKelvara3D&, World& world, const Pointer& lady) {
  // The lady is held weakly so the listener does not keep her alive; once she is gone the handler
  // returns at once.
  std::weak_ptr<terravox::engine::Object3D> weakLady = lady;
  world.listen(BaseObject::getDistanceTrigger(*lady), "trigger", [weakLady](terravox::engine::Event& event) {
    const auto speaker = weakLady.lock();
    if (!speaker) return;
    // The distance trigger reports leaving as well as entering, so `detail::entering` splits the
    // two, and only entering starts the chatter.
    detail::printFailure("real estate lady", [&] {
      if (!detail::entering(event)) {
        Console::print("real estate lady out");
        return;
      }
      Console::print("real estate lady in");
      detail::townChatter(
          speaker,
          {"Our Main St cottage is a renovators dream", "Krane Ln cottage is airy & lets you feel the elements",
           "Want something cosy & low maintainence? Check out our Philips St cabin"},
          15);
    });
  });
}

void PropertyOffice::watchGuideModel(StateKelvara3D& state, World& world, const Pointer& guideModel,
                                     const Pointer& lady) {
  // `weak_from_this` needs the page to be owned by a shared_ptr; if it is not, the weak pointer is
  // empty and every tap returns at the lock below.
  std::weak_ptr<StateKelvara3D> weakState = state.weak_from_this();
  std::weak_ptr<terravox::engine::Object3D> weakModel = guideModel;
  std::weak_ptr<terravox::engine::Object3D> weakLady = lady;
  // One touch trigger carries both events: "trigger" for the tap that opens the menu and
  // "triggermenu" for the row chosen in it.
  const auto trigger = BaseObject::getTouchTrigger(*guideModel);
  world.listen(trigger, "trigger", [weakState, weakModel](terravox::engine::Event& event) {
    const auto page = weakState.lock();
    const auto model = weakModel.lock();
    const auto tap = event.action.asObject<terravox::addons::WebPointerEvent>();
    // An action that is not a pointer event counts as no tap and is ignored.
    if (!page || !model || !tap) return;
    detail::printFailure("property menu", [&] {
      BaseObject::highlight(model, true, {.opacity = 1.0, .scale = 1.1});
      // All four fields change in one page update. For example, a tap at (300, 500) puts the panel
      // at (300, 460).
      page->setState([&] {
        page->popupX = tap->clientX();
        page->popupY = tap->clientY() - 40;
        page->popupItems = menu();
        page->menuobj = model;
      });
    });
  });
  world.listen(trigger, "triggermenu", [weakLady](terravox::engine::Event& event) {
    const auto speaker = weakLady.lock();
    // The choice is printed before the lady is checked, so it is logged even after she is gone.
    Console::print("triggermenu board " + event.action.toString());
    if (!speaker) return;
    detail::printFailure("property refusal", [&] {
      terravox::Mob::setSpeech(speaker, {"Sorry, purchase of property only for Marenta citizens"}, 80,
                               detail::townSpeech());
    });
  });
}

}  // namespace kelvara3d
