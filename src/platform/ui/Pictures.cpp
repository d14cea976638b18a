/*
 * Caches UI pictures by asset path, decoding each once into RGBA pixels and handing ImGui the
 * cache entry's address as its texture id. At draw time `resolve` walks the frame's draw commands,
 * uploads any picture it finds without a GL name, and rewrites the command's id to that name.
 * `release` and `forget` clear the names so that the next context uploads again, while the decoded
 * pixels stay in memory.
 */
#include "platform/ui/Pictures.h"

// ImGui's own GL loader, set up by its OpenGL3 back end: the overlay's context is the one it loaded.
#include <backends/imgui_impl_opengl3_loader.h>
#include <imgui.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "platform/ImageDecoder.h"

namespace platform::ui {

namespace {

struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  GLuint name = 0;
};

std::map<std::string, std::unique_ptr<Picture>>& pictures() {
  // Allocated and never freed, so the entries' addresses, which serve as texture ids, stay valid
  // for the whole process, even past static destruction.
  static auto* all = new std::map<std::string, std::unique_ptr<Picture>>();
  return *all;
}

// Matches by address with a linear search; an id that is no entry's address, such as the font
// atlas's texture, gives null and is left as it is.
Picture* find(void* id) {
  for (auto& [path, picture] : pictures()) {
    if (picture.get() == id) return picture.get();
  }
  return nullptr;
}

void upload(Picture& picture) {
  GLint previous = 0;
  // Saves the current 2D binding and restores it at the end, so the upload leaves the bound
  // texture as it found it.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenTextures(1, &picture.name);
  glBindTexture(GL_TEXTURE_2D, picture.name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               picture.rgba.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

}  // namespace

void* Pictures::texture(const std::string& assetPath, int* width, int* height) {
  auto& all = pictures();
  auto found = all.find(assetPath);
  if (found == all.end()) {
    auto picture = std::make_unique<Picture>();
    try {
      const std::vector<uint8_t> bytes = AssetBundle::shared()->load(assetPath);
      const DecodedImage image = ImageDecoder::decode(bytes);
      const auto pixels = image.pixels();
      picture->rgba.assign(pixels.begin(), pixels.end());
      picture->width = image.width();
      picture->height = image.height();
    } catch (const std::exception& error) {
      Console::print("picture " + assetPath + " cannot be shown: " + error.what());
    }
    found = all.emplace(assetPath, std::move(picture)).first;
  }
  Picture& picture = *found->second;
  if (width != nullptr) *width = picture.width;
  if (height != nullptr) *height = picture.height;
  // A failed load stays cached at width 0, so its error is printed once and each later call
  // answers null without trying again.
  return picture.width > 0 ? &picture : nullptr;
}

void Pictures::resolve(ImDrawData* data) {
  if (data == nullptr || pictures().empty()) return;
  for (int list = 0; list < data->CmdListsCount; ++list) {
    for (ImDrawCmd& command : data->CmdLists[list]->CmdBuffer) {
      Picture* picture = find(command.TextureId);
      if (picture == nullptr) continue;
      if (picture->name == 0) upload(*picture);
      command.TextureId = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture->name));
    }
  }
}

void Pictures::release() {
  for (auto& [path, picture] : pictures()) {
    if (picture->name == 0) continue;
    glDeleteTextures(1, &picture->name);
    picture->name = 0;
  }
}

void Pictures::forget() {
  for (auto& [path, picture] : pictures()) picture->name = 0;
}

}  // namespace platform::ui
