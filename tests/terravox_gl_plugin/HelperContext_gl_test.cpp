#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PluginChannel.h"
#include "TestRenderTarget.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLWarmUpContext.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

namespace terravox_gl_plugin {
namespace {

using terravox::engine::SharedContextHooks;
using terravox::engine::WebGLWarmUpContext;
using terravox_test::PluginChannel;
using terravox_test::TestRenderTarget;

// Waits until `done` holds; a minute without it fails the test instead of hanging it.
template <typename Condition>
bool waitFor(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The plug-in's helper contexts on the headless back end, and the renderer's warm-up thread drawing in one.
class HelperContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(channel.start(plugin, PluginChannel::pageOptions(16, 16, 1.0, "headless")), "");
    gl = plugin.gl();
    exports = plugin.openGL()->helperContextExports();
    ASSERT_NE(exports.create, nullptr);
  }
  void TearDown() override {
    if (plugin.textureId) channel.dispose(*plugin.textureId);
  }

  // Hooks over a new helper context of the plug-in.
  SharedContextHooks helperHooks() {
    const int64_t handle = exports.create();
    EXPECT_NE(handle, 0);
    const auto helper = exports;
    return {[helper, handle] { return helper.makeCurrent(handle) == kMakeCurrentSucceeded; },
            [helper, handle] { helper.release(handle); }, [helper, handle] { helper.destroy(handle); }};
  }

  // Hooks over a new helper context whose thread starts only once `started` is ready.
  SharedContextHooks heldHelperHooks(std::shared_future<void> started) {
    SharedContextHooks hooks = helperHooks();
    hooks.makeCurrent = [started = std::move(started), makeCurrent = hooks.makeCurrent] {
      started.wait();
      return makeCurrent();
    };
    return hooks;
  }

  // A program compiled and linked here from `source`, in use.
  uint32_t linkProgram(const WebGLWarmUpContext::ProgramSource& source) {
    const uint32_t linked = gl->createProgram();
    for (const auto& [kind, text] : {std::pair{gl->VERTEX_SHADER, &source.vertex},
                                     std::pair{gl->FRAGMENT_SHADER, &source.fragment}}) {
      const uint32_t shader = gl->createShader(kind);
      gl->shaderSource(shader, *text);
      gl->compileShader(shader);
      gl->attachShader(linked, shader);
      // The renderer lets its shaders go once linked; the program keeps them.
      gl->deleteShader(shader);
    }
    if (!source.attributeAtZero.empty()) gl->bindAttribLocation(linked, 0, source.attributeAtZero);
    gl->linkProgram(linked);
    gl->useProgram(linked);
    return linked;
  }

  // A vertex array of one triangle over the whole view, its corners at location 0.
  void makeTriangleArray() {
    vertexArray = gl->createVertexArray();
    gl->bindVertexArray(vertexArray);
    buffer = gl->createBuffer();
    gl->bindBuffer(gl->ARRAY_BUFFER, buffer);
    const auto corners = terravox_gl::Float32Array::from({-1, -1, 3, -1, -1, 3});
    gl->bufferData(gl->ARRAY_BUFFER, static_cast<int64_t>(corners.lengthInBytes()), corners, 0x88E4);  // STATIC_DRAW
    gl->enableVertexAttribArray(0);
    gl->vertexAttribPointer(0, 2, gl->FLOAT, false, 0, 0);
  }

  // A program that paints its triangles white, and the triangle's vertex array.
  void makeWhiteTriangle() {
    whiteSource = std::make_shared<const WebGLWarmUpContext::ProgramSource>(WebGLWarmUpContext::ProgramSource{
        "#version 410 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n",
        "#version 410 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n", ""});
    program = linkProgram(*whiteSource);
    makeTriangleArray();
  }

  // Queues the draw of the white triangle for the program named `name`; copies of it are made from its sources.
  int64_t queueWhite(WebGLWarmUpContext& warm, int64_t name = 1) {
    return warm.queueDraw(name, whiteSource, gl->TRIANGLES, 0, 0, 3, std::vector<int>(16, 1));
  }

  PluginChannel channel;
  terravox_gl::TerravoxGlPlugin plugin;
  std::shared_ptr<terravox_gl::OpenGLContextDesktop> gl;
  terravox_gl::LibEGL::HelperContextExports exports;
  uint32_t program = 0;
  std::shared_ptr<const WebGLWarmUpContext::ProgramSource> whiteSource;
  uint32_t vertexArray = 0;
  terravox_gl::Buffer buffer;
};

TEST_F(HelperContextTest, AHelperContextSharesTheContextsObjectsOnAThreadOfItsOwn) {
  const int64_t handle = exports.create();
  ASSERT_NE(handle, 0);
  const terravox_gl::Buffer shared = gl->createBuffer();
  gl->bindBuffer(gl->ARRAY_BUFFER, shared);
  using IsBuffer = unsigned char (*)(uint32_t);
  const auto isBuffer = reinterpret_cast<IsBuffer>(gl->library().loadFunction("glIsBuffer"));
  std::vector<int64_t> seen;
  std::thread([&] {
    seen.push_back(exports.makeCurrent(handle));
    seen.push_back(isBuffer(shared.bufferId));
    exports.release(handle);
  }).join();
  EXPECT_EQ(seen, (std::vector<int64_t>{kMakeCurrentSucceeded, 1}));
  // The helper stays out of the way of the context that was current here.
  EXPECT_EQ(isBuffer(shared.bufferId), 1);
  // Made current here and released, it puts this thread's context back: vertex arrays are the context's own, so
  // this one is seen again only there.
  const uint32_t own = gl->createVertexArray();
  gl->bindVertexArray(own);
  gl->bindVertexArray(0);
  using IsVertexArray = unsigned char (*)(uint32_t);
  const auto isVertexArray = reinterpret_cast<IsVertexArray>(gl->library().loadFunction("glIsVertexArray"));
  ASSERT_EQ(exports.makeCurrent(handle), kMakeCurrentSucceeded);
  EXPECT_EQ(isVertexArray(own), 0);
  EXPECT_EQ(isBuffer(shared.bufferId), 1);
  exports.release(handle);
  EXPECT_EQ(isVertexArray(own), 1);
  gl->deleteVertexArray(own);
  exports.destroy(handle);
  EXPECT_EQ(exports.makeCurrent(handle), 0);
  EXPECT_EQ(exports.makeCurrent(987654), 0);
  gl->deleteBuffer(shared);
}

TEST_F(HelperContextTest, TheWarmUpThreadMakesTheQueuedDrawWithoutWritingAPixel) {
  TestRenderTarget target(*gl, 8, 8);
  target.clearAndFlush(0.2, 0.4, 0.6);
  makeWhiteTriangle();
  {
    WebGLWarmUpContext warm(gl->library(), helperHooks());
    queueWhite(warm);
    ASSERT_TRUE(waitFor([&] { return warm.waiting() == 0; }));
    EXPECT_TRUE(warm.working());
    EXPECT_EQ(warm.made(), 1);
  }
  EXPECT_TRUE(terravox_test::pixelNear(terravox_test::readPixels(target.framebuffer(), 0, 0, 8, 8), 4, 4,
                                       {51, 102, 153, 255}, 1));
  gl->bindFramebuffer(gl->FRAMEBUFFER, target.framebuffer());
  // The same draw made here paints the target: the thread's draw would have, without its empty scissor box.
  gl->useProgram(program);
  gl->bindVertexArray(vertexArray);
  gl->drawArrays(gl->TRIANGLES, 0, 3);
  EXPECT_TRUE(terravox_test::pixelNear(terravox_test::readPixels(target.framebuffer(), 0, 0, 8, 8), 4, 4,
                                       {255, 255, 255, 255}, 1));
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(HelperContextTest, DrawsOfObjectsDeletedBeforeTheThreadGetsToThemAreLostQuietly) {
  auto target = std::make_unique<TestRenderTarget>(*gl, 8, 8);
  makeWhiteTriangle();
  // The thread starts once the test lets it, after the objects are gone.
  std::promise<void> go;
  WebGLWarmUpContext warm(gl->library(), heldHelperHooks(go.get_future().share()));
  for (int i = 0; i < 3; ++i) queueWhite(warm);
  EXPECT_EQ(warm.waiting(), 3);
  EXPECT_FALSE(warm.madeThrough(0));
  gl->bindVertexArray(0);
  gl->deleteVertexArray(vertexArray);
  gl->deleteBuffer(buffer);
  gl->useProgram(0);
  gl->deleteProgram(program);
  target = std::make_unique<TestRenderTarget>(*gl, 8, 8);
  go.set_value();
  warm.waitUntilMade(2);
  EXPECT_TRUE(warm.madeThrough(2));
  EXPECT_EQ(warm.waiting(), 0);
  EXPECT_EQ(warm.made(), 3);
  // The thread goes on with later draws.
  makeWhiteTriangle();
  queueWhite(warm);
  ASSERT_TRUE(waitFor([&] { return warm.waiting() == 0; }));
  EXPECT_EQ(warm.made(), 4);
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(HelperContextTest, AProgramsCopyReadsTheSameAttributeLocationsAndSamplerUnits) {
  TestRenderTarget target(*gl, 8, 8);
  // Each channel comes from a sampler of its own, on units given apart from the order the samplers are declared in.
  // The corners come in at location 0, bound there at link time, ahead of an input the linker would place first.
  const WebGLWarmUpContext::ProgramSource source{
      "#version 410 core\nin vec2 shift;\nin vec2 corner;\n"
      "void main() { gl_Position = vec4(corner + 1e-6 * shift, 0.0, 1.0); }\n",
      "#version 410 core\nuniform sampler2D red;\nuniform sampler2D others[2];\n"
      "out vec4 colour;\nvoid main() {\n"
      "  colour = vec4(texture(red, vec2(0.5)).r, texture(others[1], vec2(0.5)).g,\n"
      "                texture(others[0], vec2(0.5)).b, 1.0);\n}\n",
      "corner"};
  program = linkProgram(source);
  gl->uniform1i(gl->getUniformLocation(program, "red"), 2);
  gl->uniform1iv(gl->getUniformLocation(program, "others"), {4, 5});
  std::vector<uint32_t> textures;
  for (const auto& [unit, colour] : std::vector<std::pair<int, std::vector<int>>>{
           {2, {255, 0, 0, 255}}, {4, {0, 0, 255, 255}}, {5, {0, 255, 0, 255}}}) {
    const uint32_t texture = gl->createTexture();
    gl->activeTexture(gl->TEXTURE0 + unit);
    gl->bindTexture(gl->TEXTURE_2D, texture);
    const auto pixel = terravox_gl::Uint8Array::from(colour);
    gl->texImage2D(gl->TEXTURE_2D, 0, gl->RGBA8, 1, 1, 0, gl->RGBA, gl->UNSIGNED_BYTE, &pixel);
    gl->texParameteri(gl->TEXTURE_2D, gl->TEXTURE_MIN_FILTER, gl->NEAREST);
    textures.push_back(texture);
  }
  makeTriangleArray();

  WebGLWarmUpContext warm(gl->library(), helperHooks());
  const WebGLWarmUpContext::SamplerUnits units = warm.samplerUnits();
  WebGLWarmUpContext::SamplerUnits sorted = units;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (WebGLWarmUpContext::SamplerUnits{{"others[0]", 4}, {"others[1]", 5}, {"red", 2}}));
  const uint32_t copy = warm.copyProgram(source, units);
  ASSERT_NE(copy, 0u);
  for (const uint32_t drawn : {program, copy}) {
    gl->bindFramebuffer(gl->FRAMEBUFFER, target.framebuffer());
    target.clearAndFlush(0, 0, 0);
    gl->useProgram(drawn);
    gl->drawArrays(gl->TRIANGLES, 0, 3);
    EXPECT_TRUE(terravox_test::pixelNear(terravox_test::readPixels(target.framebuffer(), 0, 0, 8, 8), 4, 4,
                                         {255, 255, 255, 255}, 1))
        << (drawn == copy ? "copy" : "program");
  }
  gl->useProgram(0);
  gl->deleteProgram(copy);
  gl->deleteProgram(program);
  // Sources that do not link make no copy.
  EXPECT_EQ(warm.copyProgram({source.vertex, "#version 410 core\nvoid main() { undefined(); }\n", ""}, {}), 0u);
  for (const uint32_t texture : textures) gl->deleteTexture(texture);
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(HelperContextTest, TheThreadDrawsWithACopyUntilThisContextHasBuiltTheProgram) {
  TestRenderTarget target(*gl, 8, 8);
  makeWhiteTriangle();
  WebGLWarmUpContext warm(gl->library(), helperHooks());
  const auto queue = [&](int64_t name) {
    const int64_t ticket = queueWhite(warm, name);
    EXPECT_GE(ticket, 0);
    EXPECT_TRUE(waitFor([&] { return warm.madeThrough(ticket); }));
    return ticket;
  };
  EXPECT_FALSE(warm.madeThrough(-1));
  const int64_t first = queue(3);
  EXPECT_EQ(warm.madeWithCopies(), 1);
  warm.noteBuilt(3);
  const int64_t second = queue(3);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(warm.madeWithCopies(), 1);
  // Another program's draws still use copies.
  queue(4);
  EXPECT_EQ(warm.madeWithCopies(), 2);
  EXPECT_EQ(warm.made(), 3);
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(HelperContextTest, ProgramsAreLinkedInTheLinkingContextAndTheCurrentOneStaysCurrent) {
  TestRenderTarget target(*gl, 8, 8);
  makeWhiteTriangle();
  int linkerTurns = 0;
  SharedContextHooks linker = helperHooks();
  linker.makeCurrent = [&linkerTurns, makeCurrent = linker.makeCurrent] {
    ++linkerTurns;
    return makeCurrent();
  };
  WebGLWarmUpContext warm(gl->library(), helperHooks(), std::move(linker));
  // Linked again there, the program draws here as before.
  warm.linkProgram(program);
  EXPECT_EQ(linkerTurns, 1);
  gl->bindFramebuffer(gl->FRAMEBUFFER, target.framebuffer());
  target.clearAndFlush(0.2, 0.4, 0.6);
  gl->useProgram(program);
  gl->bindVertexArray(vertexArray);
  gl->drawArrays(gl->TRIANGLES, 0, 3);
  EXPECT_TRUE(terravox_test::pixelNear(terravox_test::readPixels(target.framebuffer(), 0, 0, 8, 8), 4, 4,
                                       {255, 255, 255, 255}, 1));
  // A linking context that cannot be made current leaves the link here.
  WebGLWarmUpContext refused(gl->library(), helperHooks(), {[] { return false; }, [] { FAIL(); }, nullptr});
  refused.linkProgram(program);
  gl->drawArrays(gl->TRIANGLES, 0, 3);
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(HelperContextTest, AContextThatCannotBeMadeCurrentQueuesNothingAndIsLetGo) {
  int released = 0;
  int destroyed = 0;
  makeWhiteTriangle();
  {
    WebGLWarmUpContext warm(gl->library(), {[] { return false; }, [&] { ++released; }, [&] { ++destroyed; }});
    ASSERT_TRUE(waitFor([&] { return !warm.working(); }));
    EXPECT_EQ(queueWhite(warm), -1);
    EXPECT_EQ(warm.waiting(), 0);
    EXPECT_EQ(warm.made(), 0);
    warm.waitUntilMade(-1);
  }
  EXPECT_EQ(released, 0);
  EXPECT_EQ(destroyed, 1);
  // Draws queued before the thread finds it cannot start are lost: waiting for them does not hang.
  TestRenderTarget target(*gl, 8, 8);
  std::promise<void> go;
  WebGLWarmUpContext refused(gl->library(), {[started = go.get_future().share()] {
                                               started.wait();
                                               return false;
                                             },
                                             nullptr, nullptr});
  const int64_t ticket = queueWhite(refused);
  EXPECT_EQ(ticket, 0);
  EXPECT_FALSE(refused.madeThrough(ticket));
  go.set_value();
  refused.waitUntilMade(ticket);
  EXPECT_TRUE(refused.madeThrough(ticket));
  EXPECT_EQ(refused.waiting(), 0);
}

TEST_F(HelperContextTest, LettingTheWarmUpThreadGoDropsWhatIsStillQueued) {
  makeWhiteTriangle();
  std::promise<void> go;
  SharedContextHooks hooks = heldHelperHooks(go.get_future().share());
  std::atomic<int> released = 0;
  hooks.release = [&released, release = hooks.release] {
    ++released;
    release();
  };
  auto warm = std::make_unique<WebGLWarmUpContext>(gl->library(), std::move(hooks));
  for (int i = 0; i < 5; ++i) queueWhite(*warm);
  std::thread letGo([&] { warm.reset(); });
  go.set_value();
  letGo.join();
  EXPECT_EQ(released, 1);
}

TEST_F(HelperContextTest, ARenderersWarmUpPassHandsEveryNewDrawToTheThreadWhateverItsBudget) {
  using namespace terravox::engine;
  auto renderer = std::make_unique<WebGLRenderer>(
      *gl, platform::ValueMap{{"width", 32}, {"height", 32}, {"antialias", true}, {"canvas", nullptr}});
  auto target = std::make_shared<WebGLMultisampleRenderTarget>(32, 32);
  target->samples = 4;
  renderer->setRenderTarget(target);
  auto scene = std::make_shared<Scene>();
  std::vector<std::shared_ptr<Mesh>> squares;
  for (int i = 0; i < 3; ++i) {
    auto square =
        std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(0.5, 0.5), std::make_shared<MeshBasicMaterial>());
    square->position.x = 0.6 * (i - 1);
    scene->add(square);
    squares.push_back(square);
  }
  auto camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
  camera->position.set(0, 0, 2);
  auto warm = std::make_shared<WebGLWarmUpContext>(gl->library(), helperHooks());
  renderer->setWarmUpContext(warm);

  // A spent budget no longer holds draws back: handing one over costs the frame nothing to speak of. Waiting for
  // the pass's last draw waits for all three.
  const WebGLRenderer::WarmUp found = renderer->warmUp(scene, camera, -1);
  EXPECT_EQ(found.drawn, 3);
  EXPECT_EQ(found.pending, 0);
  EXPECT_EQ(found.lastTicket, 2);
  renderer->waitForWarmUp(found.lastTicket);
  EXPECT_EQ(warm->made(), 3);
  // The squares' program was never drawn here: the thread drew it with copies, and the shown frame meets no
  // combination it has not readied. That draw left nothing of its own in it: the middle square is white on the
  // cleared view.
  EXPECT_EQ(warm->madeWithCopies(), 3);
  EXPECT_EQ(renderer->warmUp(scene, camera, -1).drawn, 0);
  const int64_t firstDraws = renderer->firstDraws();
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), firstDraws);
  const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
  const auto image = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, 32, 32);
  EXPECT_TRUE(terravox_test::pixelNear(image, 16, 16, {255, 255, 255, 255}, 1));
  EXPECT_TRUE(terravox_test::pixelNear(image, 2, 2, {0, 0, 0, 255}, 1));
  EXPECT_EQ(gl->getError(), 0);
  // Drawing what the thread made builds nothing here: its later draws of the program still use copies.
  squares[1]->material = std::make_shared<MeshBasicMaterial>();
  renderer->waitForWarmUp(renderer->warmUp(scene, camera, -1).lastTicket);
  EXPECT_EQ(warm->made(), 4);
  EXPECT_EQ(warm->madeWithCopies(), 4);
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), firstDraws);

  // A shown frame that draws a combination the thread was not given builds the program here: the thread's later
  // draws of it use the program itself. The left square's material is new, of the same program.
  squares[0]->material = std::make_shared<MeshBasicMaterial>();
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), firstDraws + 1);
  squares[1]->material = std::make_shared<MeshBasicMaterial>();
  EXPECT_EQ(renderer->warmUp(scene, camera, -1).drawn, 1);
  ASSERT_TRUE(waitFor([&] { return renderer->warmUpWaiting() == 0; }));
  EXPECT_EQ(warm->made(), 5);
  EXPECT_EQ(warm->madeWithCopies(), 4);

  // So does one that draws a combination before the thread has made it. The thread is held back behind a draw of
  // its own while a pass hands over a program not drawn yet, which the shown frame then draws first.
  std::promise<void> release;
  auto held = std::make_shared<WebGLWarmUpContext>(gl->library(), heldHelperHooks(release.get_future().share()));
  renderer->setWarmUpContext(held);
  squares[2]->material = std::make_shared<MeshPhongMaterial>();
  const WebGLRenderer::WarmUp handed = renderer->warmUp(scene, camera, -1);
  EXPECT_EQ(handed.drawn, 1);
  EXPECT_EQ(held->waiting(), 1);
  renderer->render(scene, camera);
  release.set_value();
  renderer->waitForWarmUp(handed.lastTicket);
  squares[2]->material = std::make_shared<MeshPhongMaterial>();
  EXPECT_EQ(renderer->warmUp(scene, camera, -1).drawn, 1);
  ASSERT_TRUE(waitFor([&] { return held->waiting() == 0; }));
  EXPECT_EQ(held->made(), 2);
  EXPECT_EQ(held->madeWithCopies(), 0);
  EXPECT_EQ(gl->getError(), 0);
  // Letting the renderer go stops the thread before the programs go.
  renderer->dispose();
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace terravox_gl_plugin
