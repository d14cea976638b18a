#include "terravox/engine/renderers/webgl/WebGLWarmUpContext.h"

#include <GL/glcorearb.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace terravox::engine {

// The GL entry points both threads call, looked up once on the UI thread (the binding's own lookup is not meant for
// other threads). GL entry points dispatch to the calling thread's current context.
struct WebGLWarmUpContext::Functions {
  PFNGLGETINTEGERVPROC GetIntegerv;
  PFNGLGETBOOLEANVPROC GetBooleanv;
  PFNGLISENABLEDPROC IsEnabled;
  PFNGLACTIVETEXTUREPROC ActiveTexture;
  PFNGLGETVERTEXATTRIBIVPROC GetVertexAttribiv;
  PFNGLGETVERTEXATTRIBPOINTERVPROC GetVertexAttribPointerv;
  PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC GetFramebufferAttachmentParameteriv;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLBINDTEXTUREPROC BindTexture;
  PFNGLBINDSAMPLERPROC BindSampler;
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray;
  PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
  PFNGLBINDBUFFERPROC BindBuffer;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLVERTEXATTRIBIPOINTERPROC VertexAttribIPointer;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  PFNGLVERTEXATTRIB1FVPROC VertexAttrib1fv;
  PFNGLVERTEXATTRIB2FVPROC VertexAttrib2fv;
  PFNGLVERTEXATTRIB3FVPROC VertexAttrib3fv;
  PFNGLVERTEXATTRIB4FVPROC VertexAttrib4fv;
  PFNGLVERTEXATTRIBDIVISORPROC VertexAttribDivisor;
  PFNGLGETVERTEXATTRIBFVPROC GetVertexAttribfv;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
  PFNGLFRAMEBUFFERTEXTURELAYERPROC FramebufferTextureLayer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
  PFNGLDRAWBUFFERSPROC DrawBuffers;
  PFNGLENABLEPROC Enable;
  PFNGLDISABLEPROC Disable;
  PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate;
  PFNGLBLENDEQUATIONSEPARATEPROC BlendEquationSeparate;
  PFNGLDEPTHFUNCPROC DepthFunc;
  PFNGLDEPTHMASKPROC DepthMask;
  PFNGLCOLORMASKPROC ColorMask;
  PFNGLSTENCILFUNCSEPARATEPROC StencilFuncSeparate;
  PFNGLSTENCILOPSEPARATEPROC StencilOpSeparate;
  PFNGLSTENCILMASKSEPARATEPROC StencilMaskSeparate;
  PFNGLCULLFACEPROC CullFace;
  PFNGLFRONTFACEPROC FrontFace;
  PFNGLSCISSORPROC Scissor;
  PFNGLVIEWPORTPROC Viewport;
  PFNGLDRAWARRAYSPROC DrawArrays;
  PFNGLDRAWELEMENTSPROC DrawElements;
  PFNGLFINISHPROC Finish;
  PFNGLGETERRORPROC GetError;
};

namespace {

// The switches that may change how the driver builds a program for a draw.
constexpr std::array<GLenum, 28> kSwitches = {GL_BLEND,
                                              GL_DEPTH_TEST,
                                              GL_STENCIL_TEST,
                                              GL_CULL_FACE,
                                              GL_POLYGON_OFFSET_FILL,
                                              GL_POLYGON_OFFSET_LINE,
                                              GL_POLYGON_OFFSET_POINT,
                                              GL_SAMPLE_ALPHA_TO_COVERAGE,
                                              GL_SAMPLE_ALPHA_TO_ONE,
                                              GL_SAMPLE_COVERAGE,
                                              GL_SAMPLE_MASK,
                                              GL_SAMPLE_SHADING,
                                              GL_FRAMEBUFFER_SRGB,
                                              GL_PROGRAM_POINT_SIZE,
                                              GL_MULTISAMPLE,
                                              GL_DEPTH_CLAMP,
                                              GL_COLOR_LOGIC_OP,
                                              GL_DITHER,
                                              GL_LINE_SMOOTH,
                                              GL_POLYGON_SMOOTH,
                                              GL_PRIMITIVE_RESTART,
                                              GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                              GL_RASTERIZER_DISCARD,
                                              GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                              GL_CLIP_DISTANCE0,
                                              GL_CLIP_DISTANCE1,
                                              GL_CLIP_DISTANCE2,
                                              GL_CLIP_DISTANCE3};

constexpr std::array<GLenum, 4> kTextureTargets = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D,
                                                   GL_TEXTURE_2D_ARRAY};
constexpr std::array<GLenum, 4> kTextureBindings = {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP,
                                                    GL_TEXTURE_BINDING_3D, GL_TEXTURE_BINDING_2D_ARRAY};
constexpr int kColorAttachments = 8;
constexpr int kVertexAttributes = 16;

template <typename Pointer>
void lookUp(terravox_gl::OpenGLLibrary& library, Pointer& pointer, const char* name) {
  pointer = reinterpret_cast<Pointer>(library.loadFunction(name));
}

// Gives `location` the current value `value`, in the format of a value of `size` components (1 to 4).
void setCurrentValue(const WebGLWarmUpContext::Functions& gl, GLuint location, int size, const GLfloat* value) {
  switch (size) {
    case 2:
      gl.VertexAttrib2fv(location, value);
      break;
    case 3:
      gl.VertexAttrib3fv(location, value);
      break;
    case 4:
      gl.VertexAttrib4fv(location, value);
      break;
    default:
      gl.VertexAttrib1fv(location, value);
      break;
  }
}

// Clears the errors earlier calls left.
void dropErrors(const WebGLWarmUpContext::Functions& gl) {
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

struct WebGLWarmUpContext::Draw {
  struct Attribute {
    GLuint index;
    GLuint buffer;
    GLint size;
    GLenum type;
    bool normalized;
    bool integer;
    GLsizei stride;
    const void* offset;
    GLuint divisor;
  };
  struct Unit {
    int unit;
    GLenum target;
    GLuint texture;
    GLuint sampler;
  };
  struct Attachment {
    GLenum point;
    GLenum type;
    GLuint name;
    GLint level;
    GLint face;
    GLint layer;
  };

  int64_t programName = 0;
  GLuint program = 0;
  GLenum mode = GL_TRIANGLES;
  GLenum indexType = 0;
  int indexSize = 0;
  int64_t start = 0;
  int64_t count = 0;
  GLuint elementBuffer = 0;
  std::vector<Attribute> attributes;
  std::vector<Unit> units;
  std::vector<Attachment> attachments;
  std::vector<GLenum> drawBuffers;
  std::vector<int> currentValueSizes;
  std::array<bool, kSwitches.size()> switches{};
  GLint blend[6] = {};
  GLint depthFunc = GL_LESS;
  GLboolean depthMask = GL_TRUE;
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  // Front, then back: function, reference, value mask, write mask, fail, depth fail, depth pass.
  GLint stencil[2][7] = {};
  GLint cullFace = GL_BACK;
  GLint frontFace = GL_CCW;
};

WebGLWarmUpContext::WebGLWarmUpContext(terravox_gl::OpenGLLibrary& library, SharedContextHooks hooks)
    : gl_(std::make_unique<Functions>()), hooks_(std::move(hooks)) {
  Functions& gl = *gl_;
  lookUp(library, gl.GetIntegerv, "glGetIntegerv");
  lookUp(library, gl.GetBooleanv, "glGetBooleanv");
  lookUp(library, gl.IsEnabled, "glIsEnabled");
  lookUp(library, gl.ActiveTexture, "glActiveTexture");
  lookUp(library, gl.GetVertexAttribiv, "glGetVertexAttribiv");
  lookUp(library, gl.GetVertexAttribPointerv, "glGetVertexAttribPointerv");
  lookUp(library, gl.GetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv");
  lookUp(library, gl.UseProgram, "glUseProgram");
  lookUp(library, gl.BindTexture, "glBindTexture");
  lookUp(library, gl.BindSampler, "glBindSampler");
  lookUp(library, gl.GenVertexArrays, "glGenVertexArrays");
  lookUp(library, gl.BindVertexArray, "glBindVertexArray");
  lookUp(library, gl.DeleteVertexArrays, "glDeleteVertexArrays");
  lookUp(library, gl.BindBuffer, "glBindBuffer");
  lookUp(library, gl.VertexAttribPointer, "glVertexAttribPointer");
  lookUp(library, gl.VertexAttribIPointer, "glVertexAttribIPointer");
  lookUp(library, gl.EnableVertexAttribArray, "glEnableVertexAttribArray");
  lookUp(library, gl.VertexAttrib1fv, "glVertexAttrib1fv");
  lookUp(library, gl.VertexAttrib2fv, "glVertexAttrib2fv");
  lookUp(library, gl.VertexAttrib3fv, "glVertexAttrib3fv");
  lookUp(library, gl.VertexAttrib4fv, "glVertexAttrib4fv");
  lookUp(library, gl.VertexAttribDivisor, "glVertexAttribDivisor");
  lookUp(library, gl.GetVertexAttribfv, "glGetVertexAttribfv");
  lookUp(library, gl.GenFramebuffers, "glGenFramebuffers");
  lookUp(library, gl.BindFramebuffer, "glBindFramebuffer");
  lookUp(library, gl.DeleteFramebuffers, "glDeleteFramebuffers");
  lookUp(library, gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  lookUp(library, gl.FramebufferTexture2D, "glFramebufferTexture2D");
  lookUp(library, gl.FramebufferTextureLayer, "glFramebufferTextureLayer");
  lookUp(library, gl.CheckFramebufferStatus, "glCheckFramebufferStatus");
  lookUp(library, gl.DrawBuffers, "glDrawBuffers");
  lookUp(library, gl.Enable, "glEnable");
  lookUp(library, gl.Disable, "glDisable");
  lookUp(library, gl.BlendFuncSeparate, "glBlendFuncSeparate");
  lookUp(library, gl.BlendEquationSeparate, "glBlendEquationSeparate");
  lookUp(library, gl.DepthFunc, "glDepthFunc");
  lookUp(library, gl.DepthMask, "glDepthMask");
  lookUp(library, gl.ColorMask, "glColorMask");
  lookUp(library, gl.StencilFuncSeparate, "glStencilFuncSeparate");
  lookUp(library, gl.StencilOpSeparate, "glStencilOpSeparate");
  lookUp(library, gl.StencilMaskSeparate, "glStencilMaskSeparate");
  lookUp(library, gl.CullFace, "glCullFace");
  lookUp(library, gl.FrontFace, "glFrontFace");
  lookUp(library, gl.Scissor, "glScissor");
  lookUp(library, gl.Viewport, "glViewport");
  lookUp(library, gl.DrawArrays, "glDrawArrays");
  lookUp(library, gl.DrawElements, "glDrawElements");
  lookUp(library, gl.Finish, "glFinish");
  lookUp(library, gl.GetError, "glGetError");
  GLint units = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  textureUnits_ = std::clamp(units, 1, 32);
  thread_ = std::thread([this] { run(); });
}

WebGLWarmUpContext::~WebGLWarmUpContext() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_ -= static_cast<int>(queue_.size());
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (hooks_.destroy) hooks_.destroy();
}

void WebGLWarmUpContext::queueDraw(int64_t program, int mode, int indexType, int indexSize, int64_t start,
                                   int64_t count, const std::vector<int>& currentValueSizes) {
  std::shared_ptr<Draw> draw = capture(mode, indexType, indexSize, start, count, currentValueSizes);
  if (!draw) return;
  draw->programName = program;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(draw));
    ++waiting_;
  }
  wake_.notify_one();
}

std::vector<std::pair<int64_t, std::shared_ptr<const WebGLWarmUpContext::Draw>>> WebGLWarmUpContext::takeFirstDraws() {
  std::lock_guard lock(mutex_);
  return std::exchange(firstDraws_, {});
}

bool WebGLWarmUpContext::prime(const Draw& draw, const std::vector<int>& currentValueSizes) {
  const Functions& gl = *gl_;
  // The draw sets the current value of each location in the format it was queued with; where that differs from
  // this context's, the value is read first and given back in this context's format afterwards.
  struct Kept {
    GLuint location;
    int size;
    std::array<GLfloat, 4> value;
  };
  std::vector<Kept> kept;
  for (size_t index = 0; index < draw.currentValueSizes.size(); ++index) {
    const int mine = index < currentValueSizes.size() ? currentValueSizes[index] : 1;
    if (mine == draw.currentValueSizes[index]) continue;
    Kept value{static_cast<GLuint>(index), mine, {0, 0, 0, 1}};
    gl.GetVertexAttribfv(value.location, GL_CURRENT_VERTEX_ATTRIB, value.value.data());
    kept.push_back(value);
  }
  // The vertex array and array buffer bound here are put back too.
  GLint vertexArray = 0;
  GLint arrayBuffer = 0;
  gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  const bool made = make(draw);
  gl.BindVertexArray(static_cast<GLuint>(vertexArray));
  gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
  for (const Kept& value : kept) setCurrentValue(gl, value.location, value.size, value.value.data());
  return made;
}

std::shared_ptr<WebGLWarmUpContext::Draw> WebGLWarmUpContext::capture(int mode, int indexType, int indexSize,
                                                                      int64_t start, int64_t count,
                                                                      const std::vector<int>& currentValueSizes) {
  if (failed_ || count <= 0) return nullptr;
  const Functions& gl = *gl_;
  GLint framebuffer = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  if (framebuffer == 0) return nullptr;
  auto draw = std::make_shared<Draw>();
  draw->currentValueSizes = currentValueSizes;
  draw->currentValueSizes.resize(std::min<size_t>(currentValueSizes.size(), kVertexAttributes), 1);
  draw->mode = static_cast<GLenum>(mode);
  draw->indexType = static_cast<GLenum>(indexType);
  draw->indexSize = indexSize;
  draw->start = start;
  // A few primitives are enough to make the driver finish the program for the state.
  draw->count = std::min<int64_t>(count, 3);
  GLint value = 0;
  gl.GetIntegerv(GL_CURRENT_PROGRAM, &value);
  draw->program = static_cast<GLuint>(value);
  if (draw->program == 0) return nullptr;

  gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
  draw->elementBuffer = static_cast<GLuint>(value);
  for (GLuint index = 0; index < kVertexAttributes; ++index) {
    GLint enabled = 0;
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled) continue;
    Draw::Attribute attribute{};
    attribute.index = index;
    GLint field = 0;
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &field);
    attribute.buffer = static_cast<GLuint>(field);
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute.size);
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &field);
    attribute.type = static_cast<GLenum>(field);
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &field);
    attribute.normalized = field != 0;
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &field);
    attribute.integer = field != 0;
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribute.stride);
    gl.GetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &field);
    attribute.divisor = static_cast<GLuint>(field);
    void* offset = nullptr;
    gl.GetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
    attribute.offset = offset;
    draw->attributes.push_back(attribute);
  }

  GLint active = GL_TEXTURE0;
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (int unit = 0; unit < textureUnits_; ++unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    GLint sampler = 0;
    gl.GetIntegerv(GL_SAMPLER_BINDING, &sampler);
    for (size_t i = 0; i < kTextureTargets.size(); ++i) {
      GLint texture = 0;
      gl.GetIntegerv(kTextureBindings[i], &texture);
      if (texture != 0) {
        draw->units.push_back({unit, kTextureTargets[i], static_cast<GLuint>(texture), static_cast<GLuint>(sampler)});
      }
    }
  }
  gl.ActiveTexture(static_cast<GLenum>(active));
  std::vector<GLenum> points;
  for (int i = 0; i < kColorAttachments; ++i) points.push_back(GL_COLOR_ATTACHMENT0 + i);
  points.push_back(GL_DEPTH_ATTACHMENT);
  points.push_back(GL_STENCIL_ATTACHMENT);
  for (const GLenum point : points) {
    Draw::Attachment attachment{point, GL_NONE, 0, 0, 0, 0};
    GLint field = GL_NONE;
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &field);
    if (field == GL_NONE) continue;
    attachment.type = static_cast<GLenum>(field);
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &field);
    attachment.name = static_cast<GLuint>(field);
    if (attachment.type == GL_TEXTURE) {
      gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL,
                                             &attachment.level);
      gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point,
                                             GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &attachment.face);
      gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER,
                                             &attachment.layer);
    }
    draw->attachments.push_back(attachment);
  }
  for (int i = 0; i < kColorAttachments; ++i) {
    GLint buffer = GL_NONE;
    gl.GetIntegerv(GL_DRAW_BUFFER0 + i, &buffer);
    draw->drawBuffers.push_back(static_cast<GLenum>(buffer));
  }
  while (!draw->drawBuffers.empty() && draw->drawBuffers.back() == GL_NONE) draw->drawBuffers.pop_back();

  for (size_t i = 0; i < kSwitches.size(); ++i) draw->switches[i] = gl.IsEnabled(kSwitches[i]) == GL_TRUE;
  const GLenum blendFields[6] = {GL_BLEND_SRC_RGB,   GL_BLEND_DST_RGB,      GL_BLEND_SRC_ALPHA,
                                 GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA};
  for (int i = 0; i < 6; ++i) gl.GetIntegerv(blendFields[i], &draw->blend[i]);
  gl.GetIntegerv(GL_DEPTH_FUNC, &draw->depthFunc);
  gl.GetBooleanv(GL_DEPTH_WRITEMASK, &draw->depthMask);
  gl.GetBooleanv(GL_COLOR_WRITEMASK, draw->colorMask);
  const GLenum stencilFields[2][7] = {
      {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_WRITEMASK, GL_STENCIL_FAIL,
       GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS},
      {GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_WRITEMASK,
       GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS}};
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 7; ++i) gl.GetIntegerv(stencilFields[side][i], &draw->stencil[side][i]);
  }
  gl.GetIntegerv(GL_CULL_FACE_MODE, &draw->cullFace);
  gl.GetIntegerv(GL_FRONT_FACE, &draw->frontFace);
  return draw;
}

void WebGLWarmUpContext::run() {
  // The shown frames come first: this thread only uses time they leave.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
  if (!hooks_.makeCurrent || !hooks_.makeCurrent()) {
    failed_ = true;
    std::lock_guard lock(mutex_);
    waiting_ -= static_cast<int>(queue_.size());
    queue_.clear();
    return;
  }
  const Functions& gl = *gl_;
  // Nothing the thread draws reaches a pixel.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(0, 0, 0, 0);
  while (true) {
    std::shared_ptr<const Draw> draw;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      draw = queue_.front();
      queue_.pop_front();
    }
    // Only a draw made builds a variant; the first one made of a program is the one to make first elsewhere too.
    if (make(*draw) && programsMade_.insert(draw->programName).second) {
      std::lock_guard lock(mutex_);
      firstDraws_.emplace_back(draw->programName, draw);
    }
    ++made_;
    --waiting_;
  }
  gl.Finish();
  if (hooks_.release) hooks_.release();
}

bool WebGLWarmUpContext::make(const Draw& draw) const {
  const Functions& gl = *gl_;
  std::vector<std::pair<int, GLenum>> boundUnits;
  bool made = false;
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  for (const Draw::Attachment& attachment : draw.attachments) {
    if (attachment.type == GL_RENDERBUFFER) {
      gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment.point, GL_RENDERBUFFER, attachment.name);
    } else if (attachment.face != 0) {
      gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment.point, static_cast<GLenum>(attachment.face),
                              attachment.name, attachment.level);
    } else if (attachment.layer != 0) {
      gl.FramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, attachment.point, attachment.name, attachment.level,
                                 attachment.layer);
    } else {
      gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment.point, GL_TEXTURE_2D, attachment.name, attachment.level);
    }
  }
  if (draw.drawBuffers.empty()) {
    const GLenum none = GL_NONE;
    gl.DrawBuffers(1, &none);
  } else {
    gl.DrawBuffers(static_cast<GLsizei>(draw.drawBuffers.size()), draw.drawBuffers.data());
  }
  const bool complete = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  GLuint vertexArray = 0;
  if (complete) {
    gl.UseProgram(draw.program);
    for (const Draw::Unit& unit : draw.units) {
      gl.ActiveTexture(GL_TEXTURE0 + unit.unit);
      gl.BindTexture(unit.target, unit.texture);
      gl.BindSampler(unit.unit, unit.sampler);
      boundUnits.emplace_back(unit.unit, unit.target);
    }
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    for (const Draw::Attribute& attribute : draw.attributes) {
      gl.BindBuffer(GL_ARRAY_BUFFER, attribute.buffer);
      if (attribute.integer) {
        gl.VertexAttribIPointer(attribute.index, attribute.size, attribute.type, attribute.stride, attribute.offset);
      } else {
        gl.VertexAttribPointer(attribute.index, attribute.size, attribute.type,
                               attribute.normalized ? GL_TRUE : GL_FALSE, attribute.stride, attribute.offset);
      }
      gl.VertexAttribDivisor(attribute.index, attribute.divisor);
      gl.EnableVertexAttribArray(attribute.index);
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.elementBuffer);
    // A location without an array reads the current value, in the format the last value given set.
    const GLfloat zero[4] = {0, 0, 0, 1};
    for (size_t index = 0; index < draw.currentValueSizes.size(); ++index) {
      setCurrentValue(gl, static_cast<GLuint>(index), draw.currentValueSizes[index], zero);
    }

    for (size_t i = 0; i < kSwitches.size(); ++i) {
      if (draw.switches[i]) {
        gl.Enable(kSwitches[i]);
      } else {
        gl.Disable(kSwitches[i]);
      }
    }
    gl.BlendFuncSeparate(draw.blend[0], draw.blend[1], draw.blend[2], draw.blend[3]);
    gl.BlendEquationSeparate(draw.blend[4], draw.blend[5]);
    gl.DepthFunc(draw.depthFunc);
    gl.DepthMask(draw.depthMask);
    gl.ColorMask(draw.colorMask[0], draw.colorMask[1], draw.colorMask[2], draw.colorMask[3]);
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int side = 0; side < 2; ++side) {
      const GLint* stencil = draw.stencil[side];
      gl.StencilFuncSeparate(faces[side], stencil[0], stencil[1], static_cast<GLuint>(stencil[2]));
      gl.StencilMaskSeparate(faces[side], static_cast<GLuint>(stencil[3]));
      gl.StencilOpSeparate(faces[side], stencil[4], stencil[5], stencil[6]);
    }
    gl.CullFace(draw.cullFace);
    gl.FrontFace(draw.frontFace);
    gl.Viewport(0, 0, 16, 16);

    // The draw counts as made when it reached the driver with the program: a binding refused before it (an object
    // deleted meanwhile) still lets it build a variant, a program refused does not.
    GLint current = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &current);
    dropErrors(gl);
    const bool programBound = static_cast<GLuint>(current) == draw.program;
    if (programBound && draw.indexType != 0 && draw.elementBuffer != 0) {
      gl.DrawElements(draw.mode, static_cast<GLsizei>(draw.count), draw.indexType,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(draw.start * draw.indexSize)));
      made = gl.GetError() == GL_NO_ERROR;
    } else if (programBound && draw.indexType == 0) {
      gl.DrawArrays(draw.mode, static_cast<GLint>(draw.start), static_cast<GLsizei>(draw.count));
      made = gl.GetError() == GL_NO_ERROR;
    }
  }

  gl.BindVertexArray(0);
  if (vertexArray != 0) gl.DeleteVertexArrays(1, &vertexArray);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &framebuffer);
  gl.UseProgram(0);
  // Nothing of the UI thread's is held bound here once it deletes it.
  for (const auto& [unit, target] : boundUnits) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(target, 0);
    gl.BindSampler(unit, 0);
  }
  // Objects deleted by the UI thread meanwhile only make the draw fail.
  dropErrors(gl);
  return made;
}

}  // namespace terravox::engine
