#pragma once

#include <string>

struct ImDrawData;

namespace platform::ui {

// Pictures of the asset bundle drawn by the UI (the splash page's background, icons): each decoded once, on first
// use, and uploaded as a GL texture when the overlay first draws it. `texture` answers an id for ImGui's image
// calls that stands for the picture until `resolve`, run by the overlay with the GL context current, swaps it for
// the texture's GL name in the frame's draw data. A picture that cannot be read or decoded is reported on the
// console once and gives a null id (nothing is drawn). The GL textures belong to the context they were uploaded in:
// before that context goes, `release` deletes them there, and the next context uploads them again. UI thread only.
class Pictures {
 public:
  // The picture's id and its size in pixels (0 x 0 when it cannot be had).
  static void* texture(const std::string& assetPath, int* width = nullptr, int* height = nullptr);
  // Uploads the pictures the draw data names and puts their GL names in place. Needs ImGui's OpenGL3 back end
  // started in the current context.
  static void resolve(ImDrawData* data);
  // Deletes the pictures' GL textures and forgets their names, so the next `resolve` uploads them again. Needs the
  // context they were uploaded in current, with ImGui's OpenGL3 back end still started in it.
  static void release();
  // Forgets the pictures' GL names without deleting anything: for a context already gone (or not current), whose
  // names mean nothing in the next one.
  static void forget();
};

}  // namespace platform::ui
