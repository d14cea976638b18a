/*
 * Serves the channel's four methods and the shell's hooks around one GL back end, each entry point
 * holding the recursive mutex. handleMethodCall parses the JSON arguments, routes them, and wraps
 * the answer as {"result": ...} or, for a thrown std::exception, {"error": text}. startBackend
 * creates the back end, loads its GL functions, makes a reading framebuffer and a 1 x 1 black
 * frame, and registers a context handle; stopBackend undoes these. initialize adds a black shared
 * texture under a new id, updateTexture blits into it and presents, and dispose deletes it.
 */
#include "terravox_gl_plugin/NativeGlPlugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

#include "terravox_gl_plugin/HeadlessBackend.h"
#include "terravox_gl_plugin/WindowBackend.h"
#include "terravox_gl_plugin/detail/ContextLoan.h"
#include "terravox_gl_plugin/detail/SavedGlState.h"

namespace terravox_gl_plugin {

using nlohmann::json;

namespace {

// Largest side of a shared texture or window; keeps a bad option from asking for gigabytes.
constexpr int64_t kMaximumSide = 16384;

// Every refusal is a std::runtime_error; handleMethodCall turns its text into the reply's "error".
[[noreturn]] void refuse(const std::string& message) {
  throw std::runtime_error(message);
}

// Arguments that are not a map, such as JSON null, report the key as missing instead of failing on
// the type.
const json& member(const json& map, const char* key, const char* method) {
  if (!map.is_object() || !map.contains(key)) refuse(std::string(method) + ": \"" + key + "\" is missing");
  return map.at(key);
}

// Only JSON integers pass: 800.0 is parsed as a floating number and refused.
int64_t integerMember(const json& map, const char* key, const char* method) {
  const json& value = member(map, key, method);
  if (!value.is_number_integer()) refuse(std::string(method) + ": \"" + key + "\" must be an integer");
  return value.get<int64_t>();
}

// Checks before narrowing to int: 16384 is accepted, while 0 and 16385 are refused with the value
// in the message.
int sideFrom(int64_t value, const char* what) {
  if (value < 1 || value > kMaximumSide) {
    refuse(std::string("initialize: ") + what + " must be between 1 and " + std::to_string(kMaximumSide) + ", not " +
           std::to_string(value));
  }
  return static_cast<int>(value);
}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

}  // namespace

NativeGlPlugin& NativeGlPlugin::shared() {
  static NativeGlPlugin* plugin = new NativeGlPlugin();
  return *plugin;
}

// The lock is held for the whole call, including the overlay that present runs inside
// "updateTexture".
std::string NativeGlPlugin::handleMethodCall(const std::string& method, const std::string& argumentsJson) {
  std::lock_guard lock(mutex_);
  json envelope;
  try {
    // A malformed text throws json::parse_error, itself a std::exception, so it also becomes an
    // error reply.
    const json arguments = json::parse(argumentsJson);
    json result;
    if (method == "initialize") {
      result = initialize(arguments);
    } else if (method == "getEgl") {
      result = getEgl(arguments);
    } else if (method == "updateTexture") {
      result = updateTexture(arguments);
    } else if (method == "dispose") {
      result = dispose(arguments);
    } else {
      refuse("No implementation found for method " + method + " on channel " + kChannelName);
    }
    envelope["result"] = std::move(result);
  } catch (const std::exception& error) {
    envelope = json{{"error", error.what()}};
  }
  // Compact output; the replace handler swaps invalid UTF-8 for replacement characters instead of
  // throwing outside the try.
  return envelope.dump(-1, ' ', false, json::error_handler_t::replace);
}

json NativeGlPlugin::initialize(const json& arguments) {
  const json& options = member(arguments, "options", "initialize");
  if (!options.is_object()) refuse("initialize: \"options\" must be a map");
  const int width = sideFrom(integerMember(options, "width", "initialize"), "width");
  const int height = sideFrom(integerMember(options, "height", "initialize"), "height");
  double dpr = 1.0;
  if (options.contains("dpr")) {
    const json& value = options.at("dpr");
    // NaN and infinities are refused before the sign test, so dpr ends finite and greater than
    // zero.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() <= 0.0) {
      refuse("initialize: \"dpr\" must be a positive number");
    }
    dpr = value.get<double>();
  }
  // The shared texture has the physical size of the view, like the render target drawn into it.
  const double physicalWidth = std::trunc(width * dpr);
  const double physicalHeight = std::trunc(height * dpr);
  // Clamping to 1e9 keeps the cast defined for huge products, which sideFrom then refuses.
  // Example: width 800 at dpr 1.5 gives 1200; width 3 at dpr 0.1 truncates to 0 and is refused as
  // "width x dpr".
  const int textureWidth = sideFrom(static_cast<int64_t>(std::min(physicalWidth, 1e9)), "width x dpr");
  const int textureHeight = sideFrom(static_cast<int64_t>(std::min(physicalHeight, 1e9)), "height x dpr");

  // Without a choice, the back end already running (the window the shell opened at launch) serves.
  std::string kind = "window";
  if (backend_) kind = backend_->kind() == GlBackend::Kind::Headless ? "headless" : "window";
  if (options.contains("backend")) {
    if (!options.at("backend").is_string()) refuse("initialize: \"backend\" must be a text");
    kind = options.at("backend").get<std::string>();
  }
  // A different kind is only taken while no shared texture exists, since stopBackend destroys the
  // context those textures live in.
  if (backend_ && kind != (backend_->kind() == GlBackend::Kind::Headless ? "headless" : "window")) {
    if (!textures_.empty()) refuse("initialize: the plug-in's other back end still holds textures");
    stopBackend();
  }
  // The window is sized from the logical width and height, not the physical texture size.
  if (!backend_) startBackend(kind, width, height);

  SharedTexture shared{0, 0, textureWidth, textureHeight};
  {
    ContextLoan loan(*backend_);
    SavedGlState saved(gl_);
    gl_.GenTextures(1, &shared.texture);
    gl_.BindTexture(GL_TEXTURE_2D, shared.texture);
    // Black from the start, so a frame shown before the first update is not garbage.
    const std::vector<uint8_t> black(static_cast<size_t>(textureWidth) * textureHeight * 4, 0);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.GenFramebuffers(1, &shared.framebuffer);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, shared.framebuffer);
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shared.texture, 0);
    const GLenum status = gl_.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    // On an incomplete framebuffer both objects are deleted before refusing, and no id is
    // consumed.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      gl_.DeleteFramebuffers(1, &shared.framebuffer);
      gl_.DeleteTextures(1, &shared.texture);
      refuse("initialize: the shared texture cannot be drawn into (framebuffer status " + hex(status) + ")");
    }
  }
  // Ids start at 1 and are never reused, so an id kept after "dispose" stays unknown.
  const int64_t textureId = nextTextureId_++;
  textures_.emplace(textureId, shared);
  return json{{"textureId", textureId}};
}

// Reply: [textureId, GL texture name, width, height, back end kind (0 headless, 1 window), context
// handle for makeCurrent].
json NativeGlPlugin::getEgl(const json& arguments) {
  const auto found = textureOf(arguments, "getEgl");
  const SharedTexture& shared = found->second;
  // Entry 5 is the one the game uses; the others describe the shared texture for whoever reads the list.
  return json::array(
      {found->first, shared.texture, shared.width, shared.height, static_cast<int>(backend_->kind()), contextHandle_});
}

json NativeGlPlugin::updateTexture(const json& arguments) {
  const auto targetEntry = textureOf(arguments, "updateTexture");
  const int64_t found = targetEntry->first;
  const SharedTexture target = targetEntry->second;
  const int64_t source = integerMember(arguments, "sourceTexture", "updateTexture");
  const std::string sourceText = "updateTexture: sourceTexture " + std::to_string(source);
  // Refuses 0, negatives and values beyond GLuint before the narrowing cast.
  if (source < 1 || source > std::numeric_limits<GLuint>::max()) refuse(sourceText + " is not a texture name");
  const GLuint sourceTexture = static_cast<GLuint>(source);
  // A blit from a texture onto itself has no defined result.
  if (sourceTexture == target.texture) refuse(sourceText + " is the shared texture itself");

  ContextLoan loan(*backend_);
  SavedGlState saved(gl_);
  // Asked under the plug-in's context, so only a texture name of that context passes.
  if (!gl_.IsTexture(sourceTexture)) refuse(sourceText + " is not a texture of the plug-in's GL context");
  gl_.BindTexture(GL_TEXTURE_2D, sourceTexture);
  GLint sourceWidth = 0;
  GLint sourceHeight = 0;
  gl_.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &sourceWidth);
  gl_.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &sourceHeight);
  // A name with no level-0 image reports 0 x 0 and is refused here.
  if (sourceWidth < 1 || sourceHeight < 1) refuse(sourceText + " has no 2D image");

  // sourceFramebuffer_ is reused on every call: the application's texture is attached for the read
  // and detached afterwards.
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer_);
  gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sourceTexture, 0);
  const GLenum status = gl_.CheckFramebufferStatus(GL_READ_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    // Equal sizes copy texel for texel with GL_NEAREST; a 1200 x 900 source into an 800 x 600
    // target scales with GL_LINEAR.
    const bool sameSize = sourceWidth == target.width && sourceHeight == target.height;
    gl_.BlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                        sameSize ? GL_NEAREST : GL_LINEAR);
  }
  // Never keep a reference to the application's texture.
  gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    refuse(sourceText + " cannot be read (framebuffer status " + hex(status) + ")");

  lastShown_ = found;
  backend_->present(gl_, target.framebuffer, target.width, target.height, overlay_, overlayUserData_);
  return nullptr;
}

// Deletes the framebuffer and texture in the back end's context, then the entry; if it was shown
// last, presentAgain falls back to the blank frame.
json NativeGlPlugin::dispose(const json& arguments) {
  const auto found = textureOf(arguments, "dispose");
  {
    ContextLoan loan(*backend_);
    gl_.DeleteFramebuffers(1, &found->second.framebuffer);
    gl_.DeleteTextures(1, &found->second.texture);
  }
  if (lastShown_ == found->first) lastShown_ = 0;
  textures_.erase(found);
  return nullptr;
}

std::map<int64_t, NativeGlPlugin::SharedTexture>::iterator NativeGlPlugin::textureOf(const json& arguments,
                                                                                     const char* method) {
  const int64_t textureId = integerMember(arguments, "textureId", method);
  const auto found = textures_.find(textureId);
  if (found == textures_.end()) refuse(std::string(method) + ": unknown textureId " + std::to_string(textureId));
  return found;
}

// The new back end is adopted only once its GL functions load and its helper objects exist; an
// earlier throw destroys it through the local unique_ptr.
void NativeGlPlugin::startBackend(const std::string& kind, int width, int height) {
  std::unique_ptr<GlBackend> backend;
  if (kind == "headless") {
    backend = HeadlessBackend::create();
  } else if (kind == "window") {
    backend = WindowBackend::create(width, height);
  } else {
    refuse("initialize: unknown back end \"" + kind + "\" (\"headless\" or \"window\")");
  }
  GlFunctions gl;
  const std::string missing = gl.load(backend->procLookup());
  // load answers the names it could not resolve; an empty text means all were found.
  if (!missing.empty()) refuse("initialize: the GL library lacks " + missing);
  {
    ContextLoan loan(*backend);
    SavedGlState saved(gl);
    gl.GenFramebuffers(1, &sourceFramebuffer_);
    // The blank pixel is opaque black (alpha 255), unlike the shared textures, which start with
    // all four bytes 0.
    const uint8_t black[4] = {0, 0, 0, 255};
    gl.GenTextures(1, &blankTexture_);
    gl.BindTexture(GL_TEXTURE_2D, blankTexture_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    gl.GenFramebuffers(1, &blankFramebuffer_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blankFramebuffer_);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blankTexture_, 0);
  }
  backend_ = std::move(backend);
  gl_ = gl;
  // Handles only grow, and stopBackend erases the table entry, so a handle from an earlier back
  // end makes makeCurrent answer 0.
  contextHandle_ = nextContextHandle_++;
  contexts_[contextHandle_] = backend_.get();
}

// Deletes only the helper objects; the callers make sure no shared texture remains. All names
// return to 0 and gl_ to an empty table.
void NativeGlPlugin::stopBackend() {
  {
    ContextLoan loan(*backend_);
    gl_.DeleteFramebuffers(1, &sourceFramebuffer_);
    gl_.DeleteFramebuffers(1, &blankFramebuffer_);
    gl_.DeleteTextures(1, &blankTexture_);
  }
  sourceFramebuffer_ = 0;
  blankFramebuffer_ = 0;
  blankTexture_ = 0;
  lastShown_ = 0;
  contexts_.erase(contextHandle_);
  contextHandle_ = 0;
  backend_.reset();
  gl_ = GlFunctions();
}

// Answers 0 for an unknown handle or a refused context; the lock keeps the table from changing
// during the lookup.
int64_t NativeGlPlugin::makeCurrent(int64_t contextHandle) {
  std::lock_guard lock(mutex_);
  const auto found = contexts_.find(contextHandle);
  if (found == contexts_.end()) return 0;
  return found->second->makeCurrent() ? kMakeCurrentSucceeded : 0;
}

void* NativeGlPlugin::window() {
  std::lock_guard lock(mutex_);
  return backend_ ? backend_->window() : nullptr;
}

void NativeGlPlugin::setOverlay(TerravoxGlOverlay overlay, void* userData) {
  std::lock_guard lock(mutex_);
  overlay_ = overlay;
  overlayUserData_ = userData;
}

// Deletes every shared texture while the context still exists, then stops the back end; with none
// running, nothing happens.
void NativeGlPlugin::shutdown() {
  std::lock_guard lock(mutex_);
  if (!backend_) return;
  {
    ContextLoan loan(*backend_);
    for (auto& entry : textures_) {
      gl_.DeleteFramebuffers(1, &entry.second.framebuffer);
      gl_.DeleteTextures(1, &entry.second.texture);
    }
  }
  textures_.clear();
  stopBackend();
}

// Kind and sizes are checked before any state changes; a running back end of the same kind is kept
// whatever size is asked for.
void NativeGlPlugin::start(const std::string& kind, int width, int height) {
  std::lock_guard lock(mutex_);
  if (kind != "headless" && kind != "window")
    refuse("start: unknown back end \"" + kind + "\" (\"headless\" or \"window\")");
  sideFrom(width, "width");
  sideFrom(height, "height");
  if (backend_) {
    if ((backend_->kind() == GlBackend::Kind::Headless) == (kind == "headless")) return;
    if (!textures_.empty()) refuse("start: the plug-in's other back end still holds textures");
    stopBackend();
  }
  startBackend(kind, width, height);
}

// Repeats the shared texture shown last, or the blank 1 x 1 frame when lastShown_ is 0 or names a
// disposed texture.
void NativeGlPlugin::presentAgain() {
  std::lock_guard lock(mutex_);
  if (!backend_) return;
  ContextLoan loan(*backend_);
  SavedGlState saved(gl_);
  const auto shown = textures_.find(lastShown_);
  if (shown != textures_.end()) {
    backend_->present(gl_, shown->second.framebuffer, shown->second.width, shown->second.height, overlay_,
                      overlayUserData_);
  } else {
    backend_->present(gl_, blankFramebuffer_, 1, 1, overlay_, overlayUserData_);
  }
}

// The size is stored before the capacity test, so a first call with a null buffer learns it: 800 x
// 600 needs 1,920,000 bytes.
int32_t NativeGlPlugin::readTexture(int64_t textureId, uint8_t* rgba, int64_t capacity, int32_t* width,
                                    int32_t* height) {
  std::lock_guard lock(mutex_);
  const auto found = textures_.find(textureId);
  if (found == textures_.end()) return 0;
  const SharedTexture& shared = found->second;
  if (width != nullptr) *width = shared.width;
  if (height != nullptr) *height = shared.height;
  if (rgba == nullptr || capacity < static_cast<int64_t>(shared.width) * shared.height * 4) return 0;
  ContextLoan loan(*backend_);
  SavedGlState saved(gl_);
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, shared.framebuffer);
  gl_.ReadPixels(0, 0, shared.width, shared.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return 1;
}

}  // namespace terravox_gl_plugin
