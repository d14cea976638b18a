/*
 * Looks up by name each GL function the plug-in calls, through the lookup function the back end
 * supplies, and stores the pointers in the fields of GlFunctions. A single template helper
 * converts each untyped result to its field's own function-pointer type and notes a failed name.
 * load tries every name even after a failure, so no field keeps an old pointer, and it answers
 * only the first missing name; any field is called only after load has filled it.
 */
#include "terravox_gl_plugin/detail/GlFunctions.h"

namespace terravox_gl_plugin {

namespace {

// The field is assigned even when the lookup answers null, so a failed name leaves it null.
// `missing` holds only the first failure: with both glGetError and glFlush absent, load answers
// "glGetError".
template <typename F>
bool bind(GlFunctions::ProcLookup lookup, F& function, const char* name, std::string& missing) {
  function = reinterpret_cast<F>(lookup(name));
  if (function == nullptr && missing.empty()) missing = name;
  return function != nullptr;
}

}  // namespace

// The order of these calls decides which missing name is reported, since bind keeps only the
// first.
std::string GlFunctions::load(ProcLookup lookup) {
  std::string missing;
  bind(lookup, GetError, "glGetError", missing);
  bind(lookup, GetIntegerv, "glGetIntegerv", missing);
  bind(lookup, IsEnabled, "glIsEnabled", missing);
  bind(lookup, Enable, "glEnable", missing);
  bind(lookup, Disable, "glDisable", missing);
  bind(lookup, PixelStorei, "glPixelStorei", missing);
  bind(lookup, BindBuffer, "glBindBuffer", missing);
  bind(lookup, GenTextures, "glGenTextures", missing);
  bind(lookup, DeleteTextures, "glDeleteTextures", missing);
  bind(lookup, BindTexture, "glBindTexture", missing);
  bind(lookup, IsTexture, "glIsTexture", missing);
  bind(lookup, TexImage2D, "glTexImage2D", missing);
  bind(lookup, TexParameteri, "glTexParameteri", missing);
  bind(lookup, GetTexLevelParameteriv, "glGetTexLevelParameteriv", missing);
  bind(lookup, GenFramebuffers, "glGenFramebuffers", missing);
  bind(lookup, DeleteFramebuffers, "glDeleteFramebuffers", missing);
  bind(lookup, BindFramebuffer, "glBindFramebuffer", missing);
  bind(lookup, FramebufferTexture2D, "glFramebufferTexture2D", missing);
  bind(lookup, CheckFramebufferStatus, "glCheckFramebufferStatus", missing);
  bind(lookup, BlitFramebuffer, "glBlitFramebuffer", missing);
  bind(lookup, ReadPixels, "glReadPixels", missing);
  bind(lookup, Flush, "glFlush", missing);
  return missing;
}

}  // namespace terravox_gl_plugin
