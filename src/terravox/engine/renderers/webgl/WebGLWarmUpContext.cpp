/*
 * Runs a low-priority thread with a GL context of its own that replays draws captured from the UI
 * thread, so the driver builds the program variant each draw state needs. queueDraw reads the UI
 * context's whole draw state into a Draw and queues it under a ticket. run pops tickets in order
 * and, inside make, rebuilds that state around a scissored-out target with zero-filled data of its
 * own, then issues at most three elements. A draw goes through a freshly compiled copy of the
 * program when a source is given and the UI context has not built it, and otherwise through the
 * shared program itself. The queue, counters and id sets are shared under mutex_; madeThrough,
 * waitUntilMade and withdraw let the UI thread follow or abandon a ticket.
 */
#include "terravox/engine/renderers/webgl/WebGLWarmUpContext.h"

#include <GL/glcorearb.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "terravox/engine/renderers/webgl/detail/UniformSetterSupport.h"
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
  PFNGLGENBUFFERSPROC GenBuffers;
  PFNGLBUFFERDATAPROC BufferData;
  PFNGLDELETEBUFFERSPROC DeleteBuffers;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLVERTEXATTRIBIPOINTERPROC VertexAttribIPointer;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  PFNGLVERTEXATTRIB1FVPROC VertexAttrib1fv;
  PFNGLVERTEXATTRIB2FVPROC VertexAttrib2fv;
  PFNGLVERTEXATTRIB3FVPROC VertexAttrib3fv;
  PFNGLVERTEXATTRIB4FVPROC VertexAttrib4fv;
  PFNGLVERTEXATTRIBDIVISORPROC VertexAttribDivisor;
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
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLDELETEPROGRAMPROC DeleteProgram;
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLDELETESHADERPROC DeleteShader;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
  PFNGLGETACTIVEUNIFORMPROC GetActiveUniform;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLGETUNIFORMIVPROC GetUniformiv;
  PFNGLPROGRAMUNIFORM1IPROC ProgramUniform1i;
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

// Parallel arrays: kTextureBindings[i] is the query for what is bound to kTextureTargets[i], so
// both must keep the same order.
constexpr std::array<GLenum, 4> kTextureTargets = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D,
                                                   GL_TEXTURE_2D_ARRAY};
constexpr std::array<GLenum, 4> kTextureBindings = {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP,
                                                    GL_TEXTURE_BINDING_3D, GL_TEXTURE_BINDING_2D_ARRAY};
// Capture and replay cover color attachments and draw buffers 0 to 7 only, plus depth and stencil.
constexpr int kColorAttachments = 8;
// The most bytes one vertex attribute takes (four doubles).
constexpr GLsizeiptr kLargestVertex = 32;
// Only vertex locations 0 to 15 are captured, and currentValueSizes is cut to this many entries.
constexpr int kVertexAttributes = 16;

// The pointer's own type drives the cast, so each table entry keeps its exact GL signature.
template <typename Pointer>
void lookUp(terravox_gl::OpenGLLibrary& library, Pointer& pointer, const char* name) {
  pointer = reinterpret_cast<Pointer>(library.loadFunction(name));
}

// Gives `location` the current value `value`, in the format of a value of `size` components (1 to 4).
void setCurrentValue(const WebGLWarmUpContext::Functions& gl, GLuint location, int size, const GLfloat* value) {
  // Any size other than 2, 3 or 4, including 0 or more than 4, sets one component.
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
  // GL may hold several error flags, so GetError is read until it reports none, at most 16 times;
  // the reads themselves do the clearing, which is why the loop body is empty.
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

// Everything make needs to rebuild a UI-thread draw in this thread's context: program, vertex
// layout, texture units, framebuffer attachments and fixed-function state. capture and queueDraw
// fill it on the UI thread, and after that the worker only reads it through a shared_ptr to const.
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
    // The cube-map face enum, or 0 when the attachment is not a cube face; make passes it directly
    // as the texture target.
    GLint face;
    GLint layer;
  };

  // The caller's id for the program, checked against builtElsewhere_ and builtApart; `program`
  // below is the GL name, which both contexts share.
  int64_t programName = 0;
  // Null when the caller passes no source; in that case no copy is compiled and the draw uses
  // `program` itself.
  std::shared_ptr<const ProgramSource> source;
  SamplerUnits samplerUnits;
  GLuint program = 0;
  GLenum mode = GL_TRIANGLES;
  GLenum indexType = 0;
  int indexSize = 0;
  // Capped at 3 at capture, so a replayed draw never submits more than three elements.
  int64_t count = 0;
  GLuint elementBuffer = 0;
  std::vector<Attribute> attributes;
  std::vector<Unit> units;
  std::vector<Attachment> attachments;
  std::vector<GLenum> drawBuffers;
  // One entry per attribute location: the component count its current value was last set with.
  std::vector<int> currentValueSizes;
  std::array<bool, kSwitches.size()> switches{};
  // Source RGB, destination RGB, source alpha, destination alpha, RGB equation, alpha equation.
  GLint blend[6] = {};
  GLint depthFunc = GL_LESS;
  GLboolean depthMask = GL_TRUE;
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  // Front, then back: function, reference, value mask, write mask, fail, depth fail, depth pass.
  GLint stencil[2][7] = {};
  GLint cullFace = GL_BACK;
  GLint frontFace = GL_CCW;
};

// Looks up every entry point on the calling thread and reads the texture-unit limit from the
// context current there, clamped to 1..32 (a driver reporting 80 gives 32). The worker is started
// last, so the function table it and capture use is already filled.
WebGLWarmUpContext::WebGLWarmUpContext(terravox_gl::OpenGLLibrary& library, SharedContextHooks hooks,
                                       SharedContextHooks linker)
    : gl_(std::make_unique<Functions>()), hooks_(std::move(hooks)), linker_(std::move(linker)) {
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
  lookUp(library, gl.GenBuffers, "glGenBuffers");
  lookUp(library, gl.BufferData, "glBufferData");
  lookUp(library, gl.DeleteBuffers, "glDeleteBuffers");
  lookUp(library, gl.VertexAttribPointer, "glVertexAttribPointer");
  lookUp(library, gl.VertexAttribIPointer, "glVertexAttribIPointer");
  lookUp(library, gl.EnableVertexAttribArray, "glEnableVertexAttribArray");
  lookUp(library, gl.VertexAttrib1fv, "glVertexAttrib1fv");
  lookUp(library, gl.VertexAttrib2fv, "glVertexAttrib2fv");
  lookUp(library, gl.VertexAttrib3fv, "glVertexAttrib3fv");
  lookUp(library, gl.VertexAttrib4fv, "glVertexAttrib4fv");
  lookUp(library, gl.VertexAttribDivisor, "glVertexAttribDivisor");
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
  lookUp(library, gl.LinkProgram, "glLinkProgram");
  lookUp(library, gl.CreateProgram, "glCreateProgram");
  lookUp(library, gl.DeleteProgram, "glDeleteProgram");
  lookUp(library, gl.CreateShader, "glCreateShader");
  lookUp(library, gl.ShaderSource, "glShaderSource");
  lookUp(library, gl.CompileShader, "glCompileShader");
  lookUp(library, gl.DeleteShader, "glDeleteShader");
  lookUp(library, gl.AttachShader, "glAttachShader");
  lookUp(library, gl.GetProgramiv, "glGetProgramiv");
  lookUp(library, gl.BindAttribLocation, "glBindAttribLocation");
  lookUp(library, gl.GetActiveUniform, "glGetActiveUniform");
  lookUp(library, gl.GetUniformLocation, "glGetUniformLocation");
  lookUp(library, gl.GetUniformiv, "glGetUniformiv");
  lookUp(library, gl.ProgramUniform1i, "glProgramUniform1i");
  GLint units = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  textureUnits_ = std::clamp(units, 1, 32);
  thread_ = std::thread([this] { run(); });
}

// Stops the worker before either context is destroyed. The queue is dropped under the lock so that
// waiters wake, and the worker leaves its loop at its next check of stopping_. Only after join are
// the destroy hooks called, because run still calls Finish and release on its context before it
// returns.
WebGLWarmUpContext::~WebGLWarmUpContext() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropQueue();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (hooks_.destroy) hooks_.destroy();
  if (linker_.destroy) linker_.destroy();
}

// Links on the linker context when its makeCurrent hook exists and succeeds, then releases it.
// Otherwise it links on whatever context is current on the calling thread, and release is not
// called.
void WebGLWarmUpContext::linkProgram(uint32_t program) {
  const bool elsewhere = linker_.makeCurrent && linker_.makeCurrent();
  gl_->LinkProgram(program);
  if (elsewhere && linker_.release) linker_.release();
}

// Needs mutex_ held. A ticket is done when it was issued, is no longer queued and is not being
// made. With queued_ 5, front ticket 3 and inProgress_ 2: ticket 1 is done, 2 and 3 are not, and 7
// is rejected. After dropQueue empties the queue, every issued ticket except the one in progress
// tests done.
bool WebGLWarmUpContext::doneWith(int64_t ticket) const {
  if (ticket < 0 || ticket >= queued_) return false;
  if (!queue_.empty() && queue_.front().first <= ticket) return false;
  return inProgress_ < 0 || inProgress_ > ticket;
}

bool WebGLWarmUpContext::madeThrough(int64_t ticket) const {
  std::lock_guard lock(mutex_);
  return doneWith(ticket);
}

// A negative ticket, which queueDraw returns on refusal, returns at once. Otherwise this blocks
// until run or dropQueue signals madeWake_ and the ticket tests done.
void WebGLWarmUpContext::waitUntilMade(int64_t ticket) {
  if (ticket < 0) return;
  std::unique_lock lock(mutex_);
  madeWake_.wait(lock, [&] { return doneWith(ticket); });
}

// Called with mutex_ held. Dropped draws count as made and stop counting as waiting, which keeps
// the counters in step with the queue, and waiters are woken because their tickets now test done.
void WebGLWarmUpContext::dropQueue() {
  made_ += static_cast<int64_t>(queue_.size());
  waiting_ -= static_cast<int>(queue_.size());
  queue_.clear();
  withdrawn_.clear();
  madeWake_.notify_all();
}

// True only when the ticket is already finished, so the caller need not wait. False for a ticket
// never issued, for the one being made, and for one still queued; a queued ticket is marked so
// that run pops it without drawing but still counts it made.
bool WebGLWarmUpContext::withdraw(int64_t ticket) {
  std::lock_guard lock(mutex_);
  if (ticket < 0 || ticket >= queued_) return false;
  // A thread of lower priority making it now would keep this thread waiting longer than its own build.
  if (inProgress_ == ticket) return false;
  // Tickets are issued in order, so a ticket below the queue front is no longer queued, and with
  // an empty queue no ticket is.
  if (queue_.empty() || ticket < queue_.front().first) return true;
  withdrawn_.insert(ticket);
  return false;
}

// From now on run stops compiling copies for this id and draws with the shared program instead.
void WebGLWarmUpContext::noteBuilt(int64_t program) {
  std::lock_guard lock(mutex_);
  builtElsewhere_.insert(program);
}

// Captures on the calling thread, before taking the lock, because the state is read from the
// context current there. Returns -1 when nothing was captured or the worker is stopping, and
// otherwise the next ticket. Sampler units are read only when a source is given, since only a
// copied program needs them set.
int64_t WebGLWarmUpContext::queueDraw(int64_t program, const std::shared_ptr<const ProgramSource>& source, int mode,
                                      int indexType, int indexSize, int64_t count,
                                      const std::vector<int>& currentValueSizes) {
  std::shared_ptr<Draw> draw = capture(mode, indexType, indexSize, count, currentValueSizes);
  if (!draw) return -1;
  draw->programName = program;
  draw->source = source;
  if (source) draw->samplerUnits = samplerUnits();
  int64_t ticket = 0;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return -1;
    ticket = queued_++;
    queue_.emplace_back(ticket, std::move(draw));
    ++waiting_;
  }
  wake_.notify_one();
  return ticket;
}

// Returns null, so nothing is queued, when the worker's context failed, the draw has no elements,
// the default framebuffer is bound, or no program is bound. The default framebuffer has no
// attachments to rebuild in another context.
std::shared_ptr<WebGLWarmUpContext::Draw> WebGLWarmUpContext::capture(int mode, int indexType, int indexSize,
                                                                      int64_t count,
                                                                      const std::vector<int>& currentValueSizes) {
  if (failed_ || count <= 0) return nullptr;
  const Functions& gl = *gl_;
  GLint framebuffer = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  if (framebuffer == 0) return nullptr;
  auto draw = std::make_shared<Draw>();
  draw->currentValueSizes = currentValueSizes;
  // Keeps at most the first 16 sizes, matching the attribute locations captured below.
  draw->currentValueSizes.resize(std::min<size_t>(currentValueSizes.size(), kVertexAttributes), 1);
  draw->mode = static_cast<GLenum>(mode);
  draw->indexType = static_cast<GLenum>(indexType);
  draw->indexSize = indexSize;
  // A few primitives are enough to make the driver finish the program for the state.
  draw->count = std::min<int64_t>(count, 3);
  GLint value = 0;
  gl.GetIntegerv(GL_CURRENT_PROGRAM, &value);
  draw->program = static_cast<GLuint>(value);
  if (draw->program == 0) return nullptr;

  gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
  draw->elementBuffer = static_cast<GLuint>(value);
  // Vertex array objects are not shared between contexts, so each enabled location's layout is
  // read out here; disabled locations are left to the current values make sets.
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

  // Visiting each unit changes the UI context's active texture, so the caller's unit is read first
  // and restored after the loop.
  GLint active = GL_TEXTURE0;
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (int unit = 0; unit < textureUnits_; ++unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    GLint sampler = 0;
    gl.GetIntegerv(GL_SAMPLER_BINDING, &sampler);
    // A unit can yield up to four entries, one for each target that has a texture bound, and all
    // of them share that unit's sampler.
    for (size_t i = 0; i < kTextureTargets.size(); ++i) {
      GLint texture = 0;
      gl.GetIntegerv(kTextureBindings[i], &texture);
      if (texture != 0) {
        draw->units.push_back({unit, kTextureTargets[i], static_cast<GLuint>(texture), static_cast<GLuint>(sampler)});
      }
    }
  }
  gl.ActiveTexture(static_cast<GLenum>(active));
  // Framebuffer objects are not shared between contexts either, so the ten attachment points are
  // read to rebuild an equivalent framebuffer, and empty points are skipped.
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
    // Level, cube face and layer apply only to texture attachments; renderbuffer entries keep
    // zeros.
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
  // Trailing GL_NONE entries are trimmed after the loop, so {COLOR_ATTACHMENT0, NONE, ...} keeps
  // one entry, and an all-NONE list ends empty, which make turns back into a single NONE.
  for (int i = 0; i < kColorAttachments; ++i) {
    GLint buffer = GL_NONE;
    gl.GetIntegerv(GL_DRAW_BUFFER0 + i, &buffer);
    draw->drawBuffers.push_back(static_cast<GLenum>(buffer));
  }
  while (!draw->drawBuffers.empty() && draw->drawBuffers.back() == GL_NONE) draw->drawBuffers.pop_back();

  // Every switch is recorded as on or off, so make sets each one explicitly, whatever this context
  // held before.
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

// The worker loop. If its context cannot be made current, it sets failed_, so that later captures
// return null, and drops the queue. Otherwise it takes one ticket at a time, marks it in progress,
// makes it outside the lock, and then counts it made and wakes waiters. stopping_ ends the loop
// even with tickets left, because the destructor has already dropped them.
void WebGLWarmUpContext::run() {
  // The shown frames come first: this thread only uses time they leave.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
  if (!hooks_.makeCurrent || !hooks_.makeCurrent()) {
    std::lock_guard lock(mutex_);
    failed_ = true;
    dropQueue();
    return;
  }
  const Functions& gl = *gl_;
  // Nothing the thread draws reaches a pixel.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(0, 0, 0, 0);
  // The programs this context built its variant apart of.
  std::unordered_set<int64_t> builtApart;
  while (true) {
    std::shared_ptr<const Draw> draw;
    int64_t ticket = 0;
    bool withdrawn = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      ticket = queue_.front().first;
      draw = queue_.front().second;
      // A withdrawn ticket is still popped and counted made, but no draw is issued for it.
      withdrawn = withdrawn_.erase(ticket) > 0;
      queue_.pop_front();
      inProgress_ = ticket;
    }
    // Read under the lock on each use, because the UI thread may call noteBuilt while a draw is
    // being made.
    const auto builtElsewhere = [&] {
      std::lock_guard lock(mutex_);
      return builtElsewhere_.contains(draw->programName);
    };
    // Copy path: a fresh link of the source with the captured sampler units. A copy that fails to
    // link comes back as 0 and nothing is drawn. madeWithCopies_ counts only draws that reached
    // the driver without error.
    if (!withdrawn && draw->source && !builtElsewhere()) {
      if (const GLuint copy = copyProgram(*draw->source, draw->samplerUnits); copy != 0) {
        if (make(*draw, copy)) ++madeWithCopies_;
        gl.DeleteProgram(copy);
        dropErrors(gl);
      }
    }
    // A program the UI thread's context built meanwhile needs the variant as its code now stands.
    if (!withdrawn && (!draw->source || builtElsewhere())) {
      // builtElsewhere is asked again, so a program noted during the copy draw also takes this
      // path. The first time a program id arrives here, an extra draw with depth function NOTEQUAL
      // that writes only red and blue runs first. The id is kept only if that draw succeeded, so a
      // failed one is retried on a later ticket.
      if (!builtApart.contains(draw->programName) && make(*draw, draw->program, true)) {
        builtApart.insert(draw->programName);
      }
      // The draw with the captured state always follows on this path, whether or not the extra one
      // ran.
      make(*draw, draw->program);
    }
    {
      // Counted made whatever the draws returned, so a failed replay still releases its waiters.
      std::lock_guard lock(mutex_);
      inProgress_ = -1;
      ++made_;
      --waiting_;
    }
    madeWake_.notify_all();
  }
  // Reached only after stopping_; Finish returns once the commands already issued have completed,
  // and only then is the context released.
  gl.Finish();
  if (hooks_.release) hooks_.release();
}

// Reads from the calling thread's context which texture unit each sampler uniform of the bound
// program is set to, with one entry per array element, so copyProgram can give the copy the same
// units. Returns an empty list when no program is bound.
WebGLWarmUpContext::SamplerUnits WebGLWarmUpContext::samplerUnits() const {
  const Functions& gl = *gl_;
  SamplerUnits units;
  GLint value = 0;
  gl.GetIntegerv(GL_CURRENT_PROGRAM, &value);
  const auto program = static_cast<GLuint>(value);
  if (program == 0) return units;
  GLint count = 0;
  GLint longest = 0;
  gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  gl.GetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  // One byte more than the longest name GL reports, and at least two bytes, so the terminator
  // always fits.
  std::vector<GLchar> name(static_cast<size_t>(std::max(longest, 1)) + 1, 0);
  for (GLint i = 0; i < count; ++i) {
    GLint size = 0;
    GLenum type = 0;
    GLsizei length = 0;
    gl.GetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size, &type,
                        name.data());
    // Uniforms whose type detail::samplerKindOf rejects are skipped.
    if (!detail::samplerKindOf(static_cast<int>(type))) continue;
    // An array is named by its first element; each element has a location of its own.
    std::string base(name.data(), static_cast<size_t>(std::max(length, 0)));
    // For an array reported as tex[0] with size 3, the suffix is cut and the elements are looked
    // up as tex[0], tex[1] and tex[2]; a size-1 uniform keeps its reported name.
    if (size > 1 && base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) base.resize(base.size() - 3);
    for (GLint element = 0; element < size; ++element) {
      std::string elementName = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
      const GLint location = gl.GetUniformLocation(program, elementName.c_str());
      // An element without a location is skipped.
      if (location < 0) continue;
      GLint unit = 0;
      gl.GetUniformiv(program, location, &unit);
      units.emplace_back(std::move(elementName), unit);
    }
  }
  return units;
}

// Compiles and links an independent program from the source in this thread's context and returns
// its name, or 0. Compile status is not read, because a shader that failed to compile makes the
// link fail. Errors are cleared before and after, so that make's error check sees only its own.
uint32_t WebGLWarmUpContext::copyProgram(const ProgramSource& source, const SamplerUnits& units) const {
  const Functions& gl = *gl_;
  dropErrors(gl);
  const GLuint copy = gl.CreateProgram();
  for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, &source.vertex}, std::pair{GL_FRAGMENT_SHADER, &source.fragment}}) {
    const GLuint shader = gl.CreateShader(kind);
    const GLchar* lines = text->c_str();
    const auto length = static_cast<GLint>(text->size());
    gl.ShaderSource(shader, 1, &lines, &length);
    gl.CompileShader(shader);
    gl.AttachShader(copy, shader);
    // Deleted with the program.
    gl.DeleteShader(shader);
  }
  // The binding must come before the link to take effect; an empty name leaves every location to
  // the linker.
  if (!source.attributeAtZero.empty()) gl.BindAttribLocation(copy, 0, source.attributeAtZero.c_str());
  gl.LinkProgram(copy);
  GLint linked = GL_FALSE;
  gl.GetProgramiv(copy, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    gl.DeleteProgram(copy);
    dropErrors(gl);
    return 0;
  }
  // The units the samplers read are part of the state a variant is built for.
  for (const auto& [name, unit] : units) {
    // A captured name that the copy lacks has location -1 and is skipped; ProgramUniform1i sets
    // the unit without binding the copy.
    const GLint location = gl.GetUniformLocation(copy, name.c_str());
    if (location >= 0) gl.ProgramUniform1i(copy, location, unit);
  }
  dropErrors(gl);
  return copy;
}

// Rebuilds the captured draw around `program` in this context and issues it, returning true only
// when the draw call raised no error. Every object it creates is deleted and every binding it
// makes is undone before it returns. An incomplete framebuffer skips straight to that cleanup.
// With `apart` set, depth function NOTEQUAL and a red-and-blue color mask replace the captured
// ones.
bool WebGLWarmUpContext::make(const Draw& draw, uint32_t program, bool apart) const {
  const Functions& gl = *gl_;
  std::vector<std::pair<int, GLenum>> boundUnits;
  bool made = false;
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  for (const Draw::Attachment& attachment : draw.attachments) {
    // A non-zero face attaches that cube-map face as the 2D target, and a non-zero layer attaches
    // that layer. Anything else is attached as a plain 2D texture.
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
  // An empty list means the captured draw wrote no color buffer, and DrawBuffers is given that as
  // one explicit NONE.
  if (draw.drawBuffers.empty()) {
    const GLenum none = GL_NONE;
    gl.DrawBuffers(1, &none);
  } else {
    gl.DrawBuffers(static_cast<GLsizei>(draw.drawBuffers.size()), draw.drawBuffers.data());
  }
  const bool complete = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  GLuint vertexArray = 0;
  std::vector<std::pair<GLuint, GLuint>> ownBuffers;
  GLuint elementBuffer = 0;
  if (complete) {
    gl.UseProgram(program);
    for (const Draw::Unit& unit : draw.units) {
      gl.ActiveTexture(GL_TEXTURE0 + unit.unit);
      gl.BindTexture(unit.target, unit.texture);
      gl.BindSampler(unit.unit, unit.sampler);
      boundUnits.emplace_back(unit.unit, unit.target);
    }
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    // The UI thread may give its buffers new storage at any time, which the driver does not guard between contexts:
    // the draw reads zeros from buffers of its own, one for each of the UI thread's, with the same layout (what a
    // variant is built for), large enough for the draw's vertices from the first.
    std::vector<std::pair<GLuint, GLsizeiptr>> sizes;
    // `end` is the number of bytes count + 1 vertices need from the offset: offset 12, stride 24
    // and count 3 give 12 + 24 * 4 = 108. A stride of 0 means tightly packed, so kLargestVertex
    // stands in for it. Attributes that share a buffer keep the largest end.
    for (const Draw::Attribute& attribute : draw.attributes) {
      const auto end = static_cast<GLsizeiptr>(reinterpret_cast<intptr_t>(attribute.offset)) +
                       static_cast<GLsizeiptr>(attribute.stride > 0 ? attribute.stride : kLargestVertex) *
                           (static_cast<GLsizeiptr>(draw.count) + 1);
      const auto found = std::find_if(sizes.begin(), sizes.end(), [&](const auto& each) { return each.first == attribute.buffer; });
      if (found == sizes.end()) {
        sizes.emplace_back(attribute.buffer, end);
      } else {
        found->second = std::max(found->second, end);
      }
    }
    for (const auto& [shared, size] : sizes) {
      GLuint own = 0;
      gl.GenBuffers(1, &own);
      gl.BindBuffer(GL_ARRAY_BUFFER, own);
      const std::vector<char> zeros(static_cast<size_t>(size), 0);
      gl.BufferData(GL_ARRAY_BUFFER, size, zeros.data(), GL_STATIC_DRAW);
      ownBuffers.emplace_back(shared, own);
    }
    for (const Draw::Attribute& attribute : draw.attributes) {
      const auto own = std::find_if(ownBuffers.begin(), ownBuffers.end(),
                                    [&](const auto& each) { return each.first == attribute.buffer; });
      // Every captured buffer got an entry in the loop above, so the search always finds one.
      gl.BindBuffer(GL_ARRAY_BUFFER, own->second);
      if (attribute.integer) {
        gl.VertexAttribIPointer(attribute.index, attribute.size, attribute.type, attribute.stride, attribute.offset);
      } else {
        gl.VertexAttribPointer(attribute.index, attribute.size, attribute.type,
                               attribute.normalized ? GL_TRUE : GL_FALSE, attribute.stride, attribute.offset);
      }
      // A new vertex array starts with every location disabled, so each captured location gets its
      // layout, divisor and enable here.
      gl.VertexAttribDivisor(attribute.index, attribute.divisor);
      gl.EnableVertexAttribArray(attribute.index);
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    // An indexed draw whose element buffer was 0 at capture gets no buffer here, and below it gets
    // no draw.
    if (draw.indexType != 0 && draw.elementBuffer != 0) {
      // Indices of zero, in the draw's type.
      gl.GenBuffers(1, &elementBuffer);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
      // count times indexSize bytes plus 16 spare: three 2-byte indices take 22 bytes.
      const std::vector<char> zeros(static_cast<size_t>(draw.count * draw.indexSize) + 16, 0);
      gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(), GL_STATIC_DRAW);
    }
    // A location without an array reads the current value, in the format the last value given set.
    const GLfloat zero[4] = {0, 0, 0, 1};
    // Locations 0 up to the recorded count get (0,0,0,1) in their recorded component count, while
    // enabled arrays supply the data at their own locations.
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
    gl.DepthFunc(apart ? GL_NOTEQUAL : draw.depthFunc);
    gl.DepthMask(draw.depthMask);
    if (apart) {
      gl.ColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    } else {
      gl.ColorMask(draw.colorMask[0], draw.colorMask[1], draw.colorMask[2], draw.colorMask[3]);
    }
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int side = 0; side < 2; ++side) {
      const GLint* stencil = draw.stencil[side];
      // Per face, in the order capture stored them: function, reference and value mask; then write
      // mask; then the fail, depth-fail and pass operations.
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
    // Errors from bindings to objects the UI thread deleted are cleared at this point, so the
    // GetError after the draw reports only the draw.
    dropErrors(gl);
    const bool programBound = static_cast<GLuint>(current) == program;
    // An indexed draw reads the zero index buffer from offset 0, and a non-indexed draw starts at
    // vertex 0. An indexed draw without a buffer, or a program that did not bind, leaves made
    // false.
    if (programBound && elementBuffer != 0) {
      gl.DrawElements(draw.mode, static_cast<GLsizei>(draw.count), draw.indexType, nullptr);
      made = gl.GetError() == GL_NO_ERROR;
    } else if (programBound && draw.indexType == 0) {
      gl.DrawArrays(draw.mode, 0, static_cast<GLsizei>(draw.count));
      made = gl.GetError() == GL_NO_ERROR;
    }
  }

  // The vertex array is unbound before it is deleted, and the framebuffer before its name is
  // freed.
  gl.BindVertexArray(0);
  if (vertexArray != 0) gl.DeleteVertexArrays(1, &vertexArray);
  for (const auto& [shared, own] : ownBuffers) gl.DeleteBuffers(1, &own);
  if (elementBuffer != 0) gl.DeleteBuffers(1, &elementBuffer);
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
