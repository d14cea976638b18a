#pragma once

#include <string>
#include <vector>

#include "platform/ui/Page.h"

namespace kelvara3d {

// The first screen: the title, the story and "Begin", which pushes a new game page over it. The root page of the
// shell for the life of the application. UI thread only.
class Kelvara3DSplashPage : public platform::ui::Page {
 public:
  static constexpr const char* title = "Marenta 1522";
  static constexpr const char* beginLabel = "Begin";
  static constexpr const char* background = "icons/kelvara3d.jpg";
  // The story, one line each, shown joined by line breaks.
  static const std::vector<std::string>& storyLines();

  void build(platform::ui::UiShell& shell) override;
  // Pushes a new game page; the splash page stays underneath.
  void start(platform::ui::UiShell& shell);
};

}  // namespace kelvara3d
