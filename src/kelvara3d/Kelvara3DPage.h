#pragma once

#include <memory>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/AudioPlayer.h"
#include "platform/ui/Page.h"

namespace kelvara3d {

// The game page, pushed by the splash page's "Begin". It makes its state (`StateKelvara3D`) when created and
// builds it every UI frame; closing with pop takes the page off the shell's stack, and leaving the stack disposes
// the state. UI thread only.
class Kelvara3DPage : public platform::ui::Page {
 public:
  Kelvara3DPage();
  ~Kelvara3DPage() override;

  // A new state with the defaults of the page.
  static std::shared_ptr<StateKelvara3D> createState();

  void build(platform::ui::UiShell& shell) override;
  void popped() override;

  const std::shared_ptr<StateKelvara3D>& state() const { return state_; }

  // The default room's ambience players, two pairs, made by the world start and kept for the life of the game.
  static inline std::shared_ptr<platform::AudioPlayer> roomdefaultsound11;
  static inline std::shared_ptr<platform::AudioPlayer> roomdefaultsound12;
  static inline std::shared_ptr<platform::AudioPlayer> roomdefaultsound21;
  static inline std::shared_ptr<platform::AudioPlayer> roomdefaultsound22;

 private:
  std::shared_ptr<StateKelvara3D> state_;
  bool popWired_ = false;
};

}  // namespace kelvara3d
