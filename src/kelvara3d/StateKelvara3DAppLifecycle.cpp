// Sound across focus changes: everything falls silent when the window leaves the foreground and comes back as the
// player chose it when the window returns; the default room's ambience restarts as if the player had just entered.
#include <string>

#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "terravox/BaseObject.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Musics.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/System.h"
#include "terravox/Weather.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::AppLifecycleState;
using platform::Console;

void StateKelvara3D::applyMuteSettings(bool restartAmbience) {
  const bool wasMuted = terravox::Sound::mute;
  // The ambience's players belong to no one who mutes them: a muted page stops them, and its tick then finds its
  // loop already chosen and stays silent until the room is entered again below.
  if (muteSetting && roomDefaultSoundsReady) stopDefaultRoomSounds();
  terravox::Room::mute(muteSetting);
  terravox::Weather::mute(muteSetting);
  terravox::Musics::setMute(musicMuteSetting);
  terravox::Sound::setMute(muteSetting);
  if (!restartAmbience && !(wasMuted && !muteSetting)) return;
  const auto room = terravox::You::room;
  if (room && room->extra.contains("trigger") && room->extra.contains("triggeronresume")) {
    Console::print("trigger room");
    Console::print("so when resume hear roomdefault sounds");
    if (const auto trigger = terravox::BaseObject::getDistanceTrigger(*room)) trigger->trigger(true);
  } else if (!muteSetting) {
    // A room entered while sound was off never started its loop, and no mark brings it back: it starts now.
    terravox::Room::playCurrent();
  }
}

void StateKelvara3D::muteAll() {
  terravox::Weather::mute(true);
  terravox::Musics::setMute(true);
  terravox::Sound::setMute(true);
  terravox::Room::mute(true);
}

void StateKelvara3D::stopDefaultRoomSounds() {
  for (const auto& player : {Kelvara3DPage::roomdefaultsound11, Kelvara3DPage::roomdefaultsound12,
                             Kelvara3DPage::roomdefaultsound21, Kelvara3DPage::roomdefaultsound22}) {
    if (player) player->stop();
  }
}

void StateKelvara3D::lifecycleChanged(AppLifecycleState state) {
  terravox::System::appstate = state;
  if (state == AppLifecycleState::resumed) {
    // The player's own choice comes back, not plain sound: one who muted stays muted.
    applyMuteSettings(true);
  } else if (state == AppLifecycleState::inactive) {
    if (roomDefaultSoundsReady) stopDefaultRoomSounds();
    terravox::Room::mute(true);
    terravox::Weather::mute(true);
    terravox::Musics::setMute(true);
    terravox::Sound::setMute(true);
  }
  Console::print(std::string("change state:") + platform::appLifecycleStateName(state));
}

}  // namespace kelvara3d
