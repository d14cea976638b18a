#pragma once

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::ui {

// The pictures the pages draw with Dear ImGui (icons, the loading picture, the maps), each read from the asset
// bundle and decoded once, then kept for the run. A picture is drawn through its handle, which ImGui carries as
// the texture id; the window shell turns handles into GL textures when it draws the frame with the GL context
// current (`prepareDrawData`), uploading each picture once. Without a window (tests) nothing is uploaded and the
// handles only lay out.
//
// A picture that is missing or does not decode is printed once, as one line naming it, and draws as an empty box
// of the size asked for. UI thread only; nothing throws out of `get` or `image`.
class Pictures {
 public:
  struct Picture {
    std::string path;
    int width = 0;
    int height = 0;
    bool ok = false;
    // RGBA rows, kept until the upload; empty afterwards.
    std::vector<uint8_t> pixels;
    uint32_t texture = 0;
  };

  // The picture of an asset path, decoding it on first use.
  static Picture& get(const std::string& path);
  // Draws the picture at the cursor in a box of width x height (the empty box for a missing one) and records it
  // as an "image" widget labelled with its path.
  static void image(const std::string& path, float width, float height);
  // The handle ImGui carries for the picture.
  static ImTextureID handle(Picture& picture) { return static_cast<ImTextureID>(&picture); }
  // With the GL context current: uploads the pictures the draw data uses and puts their GL names in its commands.
  static void prepareDrawData(ImDrawData* data);

 private:
  static std::unordered_map<std::string, std::unique_ptr<Picture>>& all();
};

}  // namespace platform::ui
