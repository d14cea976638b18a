#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace terravox_gl_plugin {

// The few GL entry points the plug-in itself calls, looked up through the back end's context (EGL or SDL)
// rather than linked, so the plug-in works with whichever GL library the back end drives.
struct GlFunctions {
  using ProcLookup = void* (*)(const char* name);

  // Looks every entry point up; answers the first missing name, or an empty text when all were found.
  std::string load(ProcLookup lookup);

  PFNGLGETERRORPROC GetError = nullptr;
  PFNGLGETINTEGERVPROC GetIntegerv = nullptr;
  PFNGLISENABLEDPROC IsEnabled = nullptr;
  PFNGLENABLEPROC Enable = nullptr;
  PFNGLDISABLEPROC Disable = nullptr;
  PFNGLPIXELSTOREIPROC PixelStorei = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLGENTEXTURESPROC GenTextures = nullptr;
  PFNGLDELETETEXTURESPROC DeleteTextures = nullptr;
  PFNGLBINDTEXTUREPROC BindTexture = nullptr;
  PFNGLISTEXTUREPROC IsTexture = nullptr;
  PFNGLTEXIMAGE2DPROC TexImage2D = nullptr;
  PFNGLTEXPARAMETERIPROC TexParameteri = nullptr;
  PFNGLGETTEXLEVELPARAMETERIVPROC GetTexLevelParameteriv = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
  PFNGLREADPIXELSPROC ReadPixels = nullptr;
  PFNGLFLUSHPROC Flush = nullptr;
};

}  // namespace terravox_gl_plugin
