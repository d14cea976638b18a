/*
 * Builds and owns one linked GL program. The constructor takes a fresh id, then init assembles
 * both sources through WebGLProgramExtra, compiles each with WebGLShader, binds attribute 0 when
 * asked, links and checks the result. Any failure prints a message, deletes what was made through
 * fail, and leaves usable_ false with no program name. The uniform and attribute tables are read
 * from the linked program on first request and then cached. destroy releases the binding states
 * keyed by id and then deletes the GL program.
 */
#include "terravox/engine/renderers/webgl/WebGLProgram.h"

#include <atomic>

#include "platform/Console.h"
#include "terravox/engine/renderers/webgl/ProgramRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"
#include "terravox/engine/renderers/webgl/WebGLProgramExtra.h"
#include "terravox/engine/renderers/webgl/WebGLShader.h"
#include "terravox/engine/renderers/webgl/WebGLUniforms.h"
#include "terravox/engine/renderers/webgl/detail/ShaderSourceText.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

namespace {

constexpr int kVertexShader = 35633;
constexpr int kFragmentShader = 35632;
constexpr int kCompileStatus = 35713;
constexpr int kLinkStatus = 35714;
constexpr int kValidateStatus = 35715;
constexpr int kActiveAttributes = 35721;

// Ids grow in creation order and are never reused: render lists sort by them and vertex arrays are keyed by them.
int64_t nextProgramId() {
  static std::atomic<int64_t> counter{0};
  return counter++;
}

// Strips spaces, tabs and line breaks from both ends. A missing log becomes the literal "null" and
// an all-blank one becomes "", so callers can tell the two apart.
std::string trimmed(const std::optional<std::string>& text) {
  if (!text) return "null";
  const size_t first = text->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const size_t last = text->find_last_not_of(" \t\r\n");
  return text->substr(first, last - first + 1);
}

// One shader's part of the link report: its kind, compile status and log; empty for a clean shader.
std::string getShaderErrors(terravox_gl::OpenGLContextDesktop& gl, uint32_t shader, const std::string& kind) {
  const int status = gl.getShaderParameter(shader, kCompileStatus);
  const std::optional<std::string> rawLog = gl.getShaderInfoLog(shader);
  const std::string log = rawLog ? trimmed(rawLog) : "";
  // A compiled shader with an empty log adds nothing, so the report names only the stage that
  // broke.
  if (status == 1 && log.empty()) return "";
  return kind + " shader status " + std::to_string(status) + ": " + log;
}

// The number of attribute locations an active attribute of this type occupies: the three listed
// type codes take 4, 3 and 2, and every other type takes one.
int locationSizeOf(int type) {
  switch (type) {
    case 35676:
      return 4;
    case 35675:
      return 3;
    case 35674:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

WebGLProgram::WebGLProgram(ProgramRenderer& renderer, std::string cacheKey,
                           std::shared_ptr<const WebGLParameters> parameters, WebGLBindingStates* bindingStates)
    : id(nextProgramId()),
      name(parameters->shaderName),
      cacheKey(std::move(cacheKey)),
      gl(renderer.programGl()),
      parameters(std::move(parameters)),
      program(gl.createProgram()),
      bindingStates_(bindingStates) {
  init(renderer);
}

WebGLProgram::~WebGLProgram() = default;

void WebGLProgram::init(ProgramRenderer& renderer) {
  // The fields start from the record's bodies so that they still hold them if assembly throws
  // below.
  vertexShader = parameters->vertexShader;
  fragmentShader = parameters->fragmentShader;
  WebGLProgramExtra::Sources sources;
  try {
    sources = WebGLProgramExtra::assemble(*parameters);
  } catch (const detail::ShaderIncludeError& error) {
    platform::Console::print("ENGINE.WebGLProgram: " + std::string(error.what()) + " in " + name);
    fail();
    return;
  }
  vertexShader = std::move(sources.vertex);
  fragmentShader = std::move(sources.fragment);

  const WebGLShader vertex(gl, kVertexShader, vertexShader);
  if (!vertex.compiled()) {
    gl.deleteShader(vertex.shader);
    fail();
    return;
  }
  // The fragment shader is compiled only after the vertex one succeeded, so the vertex shader must
  // be deleted on both failure paths.
  const WebGLShader fragment(gl, kFragmentShader, fragmentShader);
  if (!fragment.compiled()) {
    gl.deleteShader(vertex.shader);
    gl.deleteShader(fragment.shader);
    fail();
    return;
  }

  gl.attachShader(*program, vertex.shader);
  gl.attachShader(*program, fragment.shader);
  // Attribute 0 is bound before linking because a binding takes effect only at link time. The
  // record's explicit name wins; otherwise a morph-target program pins position to 0.
  if (parameters->index0AttributeName) {
    gl.bindAttribLocation(*program, 0, *parameters->index0AttributeName);
  } else if (parameters->morphTargets) {
    gl.bindAttribLocation(*program, 0, "position");
  }
  gl.linkProgram(*program);
  // The link is checked while the shaders still exist, because the report reads their info logs;
  // once linked, the program no longer needs the shader objects.
  const bool linked = checkLink(vertex.shader, fragment.shader, renderer.checkShaderErrors());
  gl.deleteShader(vertex.shader);
  gl.deleteShader(fragment.shader);
  if (!linked) {
    fail();
    return;
  }
  usable_ = true;
}

bool WebGLProgram::checkLink(uint32_t vertex, uint32_t fragment, bool reportLog) {
  const std::string programLog = trimmed(gl.getProgramInfoLog(*program));
  // On failure the report joins the GL error, the validate status, the program log and each
  // shader's errors on one line.
  if (gl.getProgramParameter(*program, kLinkStatus) != 1) {
    const std::string vertexErrors = getShaderErrors(gl, vertex, "vertex");
    const std::string fragmentErrors = getShaderErrors(gl, fragment, "fragment");
    platform::Console::print("ENGINE.WebGLProgram: shader error: " + std::to_string(gl.getError()) +
                             " gl.VALIDATE_STATUS " + std::to_string(gl.getProgramParameter(*program, kValidateStatus)) +
                             " gl.getProgramInfoLog " + programLog + "  " + vertexErrors + " " + fragmentErrors + " ");
    return false;
  }
  // A successful link still prints its log when the renderer asks for shader checks and the log
  // has text.
  if (reportLog && !programLog.empty() && programLog != "null") {
    platform::Console::print("ENGINE.WebGLProgram: gl.getProgramInfoLog() programLog: " + programLog +
                             " vertexLog: " + trimmed(gl.getShaderInfoLog(vertex)) +
                             " fragmentLog: " + trimmed(gl.getShaderInfoLog(fragment)) + " ");
  }
  return true;
}

void WebGLProgram::fail() {
  gl.deleteProgram(*program);
  program.reset();
  usable_ = false;
}

WebGLUniforms* WebGLProgram::getUniforms() {
  if (!cachedUniforms_ && program) cachedUniforms_ = std::make_unique<WebGLUniforms>(gl, *program);
  return cachedUniforms_.get();
}

const NamedMap<ProgramAttribute>& WebGLProgram::getAttributes() {
  if (!cachedAttributes_) {
    // The map is created even without a program, so callers always get a reference, which is empty
    // in that case.
    cachedAttributes_.emplace();
    if (program) {
      const int count = gl.getProgramParameter(*program, kActiveAttributes);
      for (int i = 0; i < count; ++i) {
        const terravox_gl::ActiveInfo info = gl.getActiveAttrib(*program, i);
        // The location is queried by name rather than taken from i, since active-attribute indices
        // and locations are separate numberings.
        cachedAttributes_->set(info.name, ProgramAttribute{gl.getAttribLocation(*program, info.name),
                                                           locationSizeOf(info.type), info.type});
      }
    }
  }
  return *cachedAttributes_;
}

void WebGLProgram::destroy() {
  platform::Console::print(" WebGLBindingStates releaseStatesOfProgram ");
  // Vertex arrays keyed by this id are released before the program is deleted; a later call finds
  // no program name and skips the delete.
  if (bindingStates_) bindingStates_->releaseStatesOfProgram(id);
  if (program) gl.deleteProgram(*program);
  program.reset();
  usable_ = false;
}

}  // namespace terravox::engine
