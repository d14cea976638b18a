/*
 * Acts as a scoped guard around the plug-in's own GL work. The constructor reads five bindings,
 * three on/off switches and eight pixel-store values from the current context, then turns those
 * switches off, sets pixel storage to GL's initial values and unbinds both pixel buffers. The
 * destructor writes every saved value back. gl_ is a reference, so the GlFunctions must outlive
 * the guard, and the same context has to be current when the guard is made and when it goes.
 */
#include "terravox_gl_plugin/detail/SavedGlState.h"

namespace terravox_gl_plugin {

SavedGlState::SavedGlState(const GlFunctions& gl) : gl_(gl) {
  gl_.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
  gl_.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
  gl_.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture2D_);
  gl_.GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
  gl_.GetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
  // Only a switch that was on gets disabled, and switches_ remembers it so the destructor turns
  // back on exactly those switches.
  for (size_t i = 0; i < kSwitches.size(); ++i) {
    switches_[i] = gl_.IsEnabled(kSwitches[i]);
    if (switches_[i]) gl_.Disable(kSwitches[i]);
  }
  for (size_t i = 0; i < kPixelStore.size(); ++i) {
    gl_.GetIntegerv(kPixelStore[i], &pixelStore_[i]);
    const bool alignment = kPixelStore[i] == GL_PACK_ALIGNMENT || kPixelStore[i] == GL_UNPACK_ALIGNMENT;
    // Both alignments go to 4 and every row length and skip to 0, the values GL starts with.
    gl_.PixelStorei(kPixelStore[i], alignment ? 4 : 0);
  }
  // With a pixel buffer bound, pixel transfers would read or write that buffer instead of our memory.
  gl_.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  gl_.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

// The GLint values read by the constructor are cast back to unsigned object names for the bind
// calls.
SavedGlState::~SavedGlState() {
  gl_.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
  gl_.BindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
  for (size_t i = 0; i < kPixelStore.size(); ++i) gl_.PixelStorei(kPixelStore[i], pixelStore_[i]);
  for (size_t i = 0; i < kSwitches.size(); ++i) {
    if (switches_[i]) gl_.Enable(kSwitches[i]);
  }
  // GL_TEXTURE_BINDING_2D was read for the active texture unit, so only that unit's binding is put
  // back.
  gl_.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2D_));
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
  gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
}

}  // namespace terravox_gl_plugin
