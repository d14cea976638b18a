/*
 * Defines the table of lazily bound GL entry points. One X-macro list expands twice: into a name
 * array checked for order at compile time, and into GLEntryPoints, which holds one LazyEntryPoint
 * per name typed with its C prototype. bind() reads the table: at an entry's first call it asks
 * the owning OpenGLLibrary for the address, casts it to the prototype type and stores it, so later
 * calls cost one null test. Each OpenGLLibrary owns its own GLEntryPoints, so addresses are cached
 * per library, and a new GL call needs one line in the list at its sorted place.
 */
#pragma once

// Only GL/glcorearb.h: it must come before anything that pulls in GL/gl.h, and this header needs nothing else.
#include <GL/glcorearb.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace terravox_gl::detail {

// Every GL entry point the gl object calls, with its C prototype type: X(name, pointer type). Kept in byte order
// of the names (checked below), so that a missing or repeated entry point is plain to see.
#define TV_GL_ENTRY_POINTS(X)                                                  \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                                   \
  X(glAttachShader, PFNGLATTACHSHADERPROC)                                     \
  X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)                         \
  X(glBindBuffer, PFNGLBINDBUFFERPROC)                                         \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                               \
  X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                             \
  X(glBindTexture, PFNGLBINDTEXTUREPROC)                                       \
  X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                               \
  X(glBlendEquation, PFNGLBLENDEQUATIONPROC)                                   \
  X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC)                   \
  X(glBlendFunc, PFNGLBLENDFUNCPROC)                                           \
  X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)                           \
  X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                               \
  X(glBufferData, PFNGLBUFFERDATAPROC)                                         \
  X(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                                   \
  X(glClear, PFNGLCLEARPROC)                                                   \
  X(glClearColor, PFNGLCLEARCOLORPROC)                                         \
  X(glClearDepthf, PFNGLCLEARDEPTHFPROC)                                       \
  X(glClearStencil, PFNGLCLEARSTENCILPROC)                                     \
  X(glColorMask, PFNGLCOLORMASKPROC)                                           \
  X(glCompileShader, PFNGLCOMPILESHADERPROC)                                   \
  X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                                   \
  X(glCreateShader, PFNGLCREATESHADERPROC)                                     \
  X(glCullFace, PFNGLCULLFACEPROC)                                             \
  X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                                   \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)                         \
  X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                   \
  X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)                       \
  X(glDeleteShader, PFNGLDELETESHADERPROC)                                     \
  X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                                 \
  X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)                         \
  X(glDepthFunc, PFNGLDEPTHFUNCPROC)                                           \
  X(glDepthMask, PFNGLDEPTHMASKPROC)                                           \
  X(glDisable, PFNGLDISABLEPROC)                                               \
  X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)             \
  X(glDrawArrays, PFNGLDRAWARRAYSPROC)                                         \
  X(glDrawBuffers, PFNGLDRAWBUFFERSPROC)                                       \
  X(glDrawElements, PFNGLDRAWELEMENTSPROC)                                     \
  X(glEnable, PFNGLENABLEPROC)                                                 \
  X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)               \
  X(glFlush, PFNGLFLUSHPROC)                                                   \
  X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)               \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)                     \
  X(glFrontFace, PFNGLFRONTFACEPROC)                                           \
  X(glGenBuffers, PFNGLGENBUFFERSPROC)                                         \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                               \
  X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                             \
  X(glGenTextures, PFNGLGENTEXTURESPROC)                                       \
  X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                               \
  X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC)                                 \
  X(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC)                               \
  X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)                             \
  X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC)                           \
  X(glGetError, PFNGLGETERRORPROC)                                             \
  X(glGetFloatv, PFNGLGETFLOATVPROC)                                           \
  X(glGetIntegerv, PFNGLGETINTEGERVPROC)                                       \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                           \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                     \
  X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                             \
  X(glGetShaderiv, PFNGLGETSHADERIVPROC)                                       \
  X(glGetStringi, PFNGLGETSTRINGIPROC)                                         \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                         \
  X(glLineWidth, PFNGLLINEWIDTHPROC)                                           \
  X(glLinkProgram, PFNGLLINKPROGRAMPROC)                                       \
  X(glPixelStorei, PFNGLPIXELSTOREIPROC)                                       \
  X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC)                                   \
  X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)                       \
  X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
  X(glScissor, PFNGLSCISSORPROC)                                               \
  X(glShaderSource, PFNGLSHADERSOURCEPROC)                                     \
  X(glStencilFunc, PFNGLSTENCILFUNCPROC)                                       \
  X(glStencilMask, PFNGLSTENCILMASKPROC)                                       \
  X(glStencilOp, PFNGLSTENCILOPPROC)                                           \
  X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                                         \
  X(glTexImage3D, PFNGLTEXIMAGE3DPROC)                                         \
  X(glTexParameterf, PFNGLTEXPARAMETERFPROC)                                   \
  X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                                   \
  X(glTexParameteriv, PFNGLTEXPARAMETERIVPROC)                                 \
  X(glTexStorage2D, PFNGLTEXSTORAGE2DPROC)                                     \
  X(glTexStorage3D, PFNGLTEXSTORAGE3DPROC)                                     \
  X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                   \
  X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC)                                   \
  X(glUniform1f, PFNGLUNIFORM1FPROC)                                           \
  X(glUniform1fv, PFNGLUNIFORM1FVPROC)                                         \
  X(glUniform1i, PFNGLUNIFORM1IPROC)                                           \
  X(glUniform1iv, PFNGLUNIFORM1IVPROC)                                         \
  X(glUniform1ui, PFNGLUNIFORM1UIPROC)                                         \
  X(glUniform1uiv, PFNGLUNIFORM1UIVPROC)                                       \
  X(glUniform2f, PFNGLUNIFORM2FPROC)                                           \
  X(glUniform2fv, PFNGLUNIFORM2FVPROC)                                         \
  X(glUniform2iv, PFNGLUNIFORM2IVPROC)                                         \
  X(glUniform2uiv, PFNGLUNIFORM2UIVPROC)                                       \
  X(glUniform3f, PFNGLUNIFORM3FPROC)                                           \
  X(glUniform3fv, PFNGLUNIFORM3FVPROC)                                         \
  X(glUniform3iv, PFNGLUNIFORM3IVPROC)                                         \
  X(glUniform3uiv, PFNGLUNIFORM3UIVPROC)                                       \
  X(glUniform4f, PFNGLUNIFORM4FPROC)                                           \
  X(glUniform4fv, PFNGLUNIFORM4FVPROC)                                         \
  X(glUniform4iv, PFNGLUNIFORM4IVPROC)                                         \
  X(glUniform4uiv, PFNGLUNIFORM4UIVPROC)                                       \
  X(glUniformMatrix2fv, PFNGLUNIFORMMATRIX2FVPROC)                             \
  X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                             \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                             \
  X(glUseProgram, PFNGLUSEPROGRAMPROC)                                         \
  X(glVertexAttrib1fv, PFNGLVERTEXATTRIB1FVPROC)                               \
  X(glVertexAttrib2fv, PFNGLVERTEXATTRIB2FVPROC)                               \
  X(glVertexAttrib3fv, PFNGLVERTEXATTRIB3FVPROC)                               \
  X(glVertexAttrib4fv, PFNGLVERTEXATTRIB4FVPROC)                               \
  X(glVertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)                       \
  X(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC)                     \
  X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                       \
  X(glViewport, PFNGLVIEWPORTPROC)

namespace entry_point_order {
// Turns each entry into a string_view of its stringified name; the trailing comma is allowed in a
// braced initializer list.
#define TV_GL_ENTRY_POINT_NAME(name, type) std::string_view(#name),
// constexpr so that the static_assert below can read it while compiling.
inline constexpr std::string_view names[] = {TV_GL_ENTRY_POINTS(TV_GL_ENTRY_POINT_NAME)};
#undef TV_GL_ENTRY_POINT_NAME
// greater_equal finds the first neighbouring pair whose left name is not smaller than its right,
// so a repeated name or one out of order fails the build. Byte order puts uppercase before
// lowercase: glGenVertexArrays precedes glGenerateMipmap because V sorts before e, and a prefix
// sorts first, so glUniform2f precedes glUniform2fv.
static_assert(std::adjacent_find(std::begin(names), std::end(names), std::greater_equal<>()) == std::end(names),
              "TV_GL_ENTRY_POINTS must list its entry points once each, in byte order of their names");
}  // namespace entry_point_order

// One entry point, bound by name on its first call and kept afterwards.
template <typename Function>
struct LazyEntryPoint {
  // Points at the string literal made by #name, which lives for the whole program.
  const char* name;
  // Null means not yet bound; bind tests exactly this.
  Function function = nullptr;
};

// The entry points of one OpenGLLibrary, all unbound until first use.
struct GLEntryPoints {
// Each member takes the GL function's own name, so GL_CALL(glX) becomes entryPoints().glX and a
// name not in the list fails to compile; the braces set name, and function starts null from its
// default.
#define TV_GL_DECLARE_ENTRY_POINT(name, type) LazyEntryPoint<type> name{#name};
  // Expands to one member per listed entry point, in list order.
  TV_GL_ENTRY_POINTS(TV_GL_DECLARE_ENTRY_POINT)
#undef TV_GL_DECLARE_ENTRY_POINT
};

// The entry point's function, looked up through the library at its first call and kept afterwards.
template <typename Function>
Function bind(OpenGLLibrary& library, LazyEntryPoint<Function>& entry) {
  // loadFunction throws rather than returning null for an unknown name, so this stores only real
  // addresses; after a throw the entry stays null and the next call tries again.
  if (entry.function == nullptr) entry.function = reinterpret_cast<Function>(library.loadFunction(entry.name));
  // Returned for immediate calling; callers invoke the pointer and do not keep it.
  return entry.function;
}

}  // namespace terravox_gl::detail
