#include "platform/ui/Pictures.h"

#include <SDL.h>

#include <cstdint>
#include <exception>
#include <unordered_set>

#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "platform/ImageDecoder.h"
#include "platform/ui/Widgets.h"

namespace platform::ui {

namespace {

// The few GL entry points the upload needs, fetched from the window's GL library on first use.
struct GlUpload {
  using GenTextures = void (*)(int, unsigned*);
  using BindTexture = void (*)(unsigned, unsigned);
  using TexParameteri = void (*)(unsigned, unsigned, int);
  using TexImage2D = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
  using PixelStorei = void (*)(unsigned, int);
  GenTextures genTextures = nullptr;
  BindTexture bindTexture = nullptr;
  TexParameteri texParameteri = nullptr;
  TexImage2D texImage2D = nullptr;
  PixelStorei pixelStorei = nullptr;

  bool load() {
    if (genTextures != nullptr) return true;
    genTextures = reinterpret_cast<GenTextures>(SDL_GL_GetProcAddress("glGenTextures"));
    bindTexture = reinterpret_cast<BindTexture>(SDL_GL_GetProcAddress("glBindTexture"));
    texParameteri = reinterpret_cast<TexParameteri>(SDL_GL_GetProcAddress("glTexParameteri"));
    texImage2D = reinterpret_cast<TexImage2D>(SDL_GL_GetProcAddress("glTexImage2D"));
    pixelStorei = reinterpret_cast<PixelStorei>(SDL_GL_GetProcAddress("glPixelStorei"));
    const bool complete = genTextures != nullptr && bindTexture != nullptr && texParameteri != nullptr &&
                          texImage2D != nullptr && pixelStorei != nullptr;
    if (!complete) genTextures = nullptr;
    return complete;
  }
};

constexpr unsigned kTexture2D = 0x0DE1;
constexpr unsigned kTextureMinFilter = 0x2801;
constexpr unsigned kTextureMagFilter = 0x2800;
constexpr unsigned kTextureWrapS = 0x2802;
constexpr unsigned kTextureWrapT = 0x2803;
constexpr int kLinear = 0x2601;
constexpr int kClampToEdge = 0x812F;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;
constexpr unsigned kUnpackAlignment = 0x0CF5;

void upload(GlUpload& gl, Pictures::Picture& picture) {
  unsigned name = 0;
  gl.genTextures(1, &name);
  gl.bindTexture(kTexture2D, name);
  gl.texParameteri(kTexture2D, kTextureMinFilter, kLinear);
  gl.texParameteri(kTexture2D, kTextureMagFilter, kLinear);
  gl.texParameteri(kTexture2D, kTextureWrapS, kClampToEdge);
  gl.texParameteri(kTexture2D, kTextureWrapT, kClampToEdge);
  gl.pixelStorei(kUnpackAlignment, 1);
  gl.texImage2D(kTexture2D, 0, static_cast<int>(kRgba), picture.width, picture.height, 0, kRgba, kUnsignedByte,
                picture.pixels.data());
  picture.texture = name;
  picture.pixels.clear();
  picture.pixels.shrink_to_fit();
}

}  // namespace

std::unordered_map<std::string, std::unique_ptr<Pictures::Picture>>& Pictures::all() {
  static auto* pictures = new std::unordered_map<std::string, std::unique_ptr<Picture>>();
  return *pictures;
}

Pictures::Picture& Pictures::get(const std::string& path) {
  auto& pictures = all();
  if (auto found = pictures.find(path); found != pictures.end()) return *found->second;
  auto picture = std::make_unique<Picture>();
  picture->path = path;
  try {
    const DecodedImage decoded = ImageDecoder::decode(AssetBundle::shared()->load(path));
    const auto bytes = decoded.pixels();
    picture->pixels.assign(bytes.begin(), bytes.end());
    picture->width = decoded.width();
    picture->height = decoded.height();
    picture->ok = picture->width > 0 && picture->height > 0;
  } catch (const std::exception& error) {
    Console::print("cannot show the picture " + path + ": " + error.what());
  }
  Picture& kept = *picture;
  pictures.emplace(path, std::move(picture));
  return kept;
}

void Pictures::image(const std::string& path, float width, float height) {
  Picture& picture = get(path);
  if (picture.ok) {
    ImGui::Image(handle(picture), ImVec2(width, height));
  } else {
    ImGui::Dummy(ImVec2(width, height));
  }
  Widgets::recordLastItem("image", path);
}

void Pictures::prepareDrawData(ImDrawData* data) {
  if (data == nullptr) return;
  std::unordered_set<const void*> handles;
  for (const auto& [path, picture] : all()) {
    if (picture->ok) handles.insert(picture.get());
  }
  if (handles.empty()) return;
  static GlUpload gl;
  for (int list = 0; list < data->CmdListsCount; ++list) {
    for (ImDrawCmd& command : data->CmdLists[list]->CmdBuffer) {
      if (handles.count(command.TextureId) == 0) continue;
      auto* picture = static_cast<Picture*>(command.TextureId);
      if (picture->texture == 0) {
        if (!gl.load()) return;
        upload(gl, *picture);
      }
      command.TextureId = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture->texture));
    }
  }
}

}  // namespace platform::ui
