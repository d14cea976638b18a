#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PluginChannel.h"
#include "TestRenderTarget.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLWarmUpContext.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox_gl/native_array/Float32Array.h"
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

  // A program that paints its triangles white, and a vertex array of one triangle over the whole view.
  void makeWhiteTriangle() {
    const auto shader = [&](int kind, const char* source) {
      const uint32_t name = gl->createShader(kind);
      gl->shaderSource(name, source);
      gl->compileShader(name);
      return name;
    };
    program = gl->createProgram();
    gl->attachShader(program, shader(gl->VERTEX_SHADER,
                                     "#version 410 core\nlayout(location = 0) in vec2 p;\n"
                                     "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n"));
    gl->attachShader(program, shader(gl->FRAGMENT_SHADER,
                                     "#version 410 core\nout vec4 colour;\n"
                                     "void main() { colour = vec4(1.0); }\n"));
    gl->linkProgram(program);
    gl->useProgram(program);
    vertexArray = gl->createVertexArray();
    gl->bindVertexArray(vertexArray);
    buffer = gl->createBuffer();
    gl->bindBuffer(gl->ARRAY_BUFFER, buffer);
    const auto corners = terravox_gl::Float32Array::from({-1, -1, 3, -1, -1, 3});
    gl->bufferData(gl->ARRAY_BUFFER, static_cast<int64_t>(corners.lengthInBytes()), corners, 0x88E4);  // STATIC_DRAW
    gl->enableVertexAttribArray(0);
    gl->vertexAttribPointer(0, 2, gl->FLOAT, false, 0, 0);
  }

  PluginChannel channel;
  terravox_gl::TerravoxGlPlugin plugin;
  std::shared_ptr<terravox_gl::OpenGLContextDesktop> gl;
  terravox_gl::LibEGL::HelperContextExports exports;
  uint32_t program = 0;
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
    warm.queueDraw(1, gl->TRIANGLES, 0, 0, 0, 3, std::vector<int>(16, 1));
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
  for (int i = 0; i < 3; ++i) warm.queueDraw(1, gl->TRIANGLES, 0, 0, 0, 3, std::vector<int>(16, 1));
  EXPECT_EQ(warm.waiting(), 3);
  gl->bindVertexArray(0);
  gl->deleteVertexArray(vertexArray);
  gl->deleteBuffer(buffer);
  gl->useProgram(0);
  gl->deleteProgram(program);
  target = std::make_unique<TestRenderTarget>(*gl, 8, 8);
  go.set_value();
  ASSERT_TRUE(waitFor([&] { return warm.waiting() == 0; }));
  EXPECT_EQ(warm.made(), 3);
  // The thread goes on with later draws.
  makeWhiteTriangle();
  warm.queueDraw(1, gl->TRIANGLES, 0, 0, 0, 3, std::vector<int>(16, 1));
  ASSERT_TRUE(waitFor([&] { return warm.waiting() == 0; }));
  EXPECT_EQ(warm.made(), 4);
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(HelperContextTest, TheThreadKeepsTheFirstDrawItMadeOfEachProgram) {
  TestRenderTarget target(*gl, 8, 8);
  makeWhiteTriangle();
  const uint32_t white = program;
  makeWhiteTriangle();
  // The thread starts once the test lets it. The first draw named 7 then finds its program gone: it builds no
  // variant, so the next draw of 7 is the first.
  std::promise<void> go;
  WebGLWarmUpContext warm(gl->library(), heldHelperHooks(go.get_future().share()));
  warm.queueDraw(7, gl->TRIANGLES, 0, 0, 0, 3, std::vector<int>(16, 1));
  gl->useProgram(white);
  gl->deleteProgram(program);
  for (const int64_t name : {5, 5, 7, 5, 7}) warm.queueDraw(name, gl->TRIANGLES, 0, 0, 0, 3, std::vector<int>(16, 1));
  go.set_value();
  ASSERT_TRUE(waitFor([&] { return warm.waiting() == 0; }));
  const auto first = warm.takeFirstDraws();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].first, 5);
  EXPECT_EQ(first[1].first, 7);
  EXPECT_TRUE(warm.takeFirstDraws().empty());

  // Made here, the draw goes into the target it was queued for and leaves this context's current values as they
  // were, in their own format.
  target.clearAndFlush(0.2, 0.4, 0.6);
  gl->bindFramebuffer(gl->FRAMEBUFFER, 0);
  gl->vertexAttrib3fv(5, {0.25, 0.5, 0.75});
  std::vector<int> sizes(16, 1);
  sizes[5] = 3;
  EXPECT_TRUE(warm.prime(*first[1].second, sizes));
  EXPECT_TRUE(terravox_test::pixelNear(terravox_test::readPixels(target.framebuffer(), 0, 0, 8, 8), 4, 4,
                                       {255, 255, 255, 255}, 1));
  using GetAttribute = void (*)(uint32_t, uint32_t, float*);
  const auto getAttribute = reinterpret_cast<GetAttribute>(gl->library().loadFunction("glGetVertexAttribfv"));
  float value[4] = {};
  getAttribute(5, 0x8626, value);  // CURRENT_VERTEX_ATTRIB
  EXPECT_EQ(std::vector<float>(value, value + 4), (std::vector<float>{0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(gl->getError(), 0);
}

TEST_F(HelperContextTest, AContextThatCannotBeMadeCurrentQueuesNothingAndIsLetGo) {
  int released = 0;
  int destroyed = 0;
  makeWhiteTriangle();
  {
    WebGLWarmUpContext warm(gl->library(), {[] { return false; }, [&] { ++released; }, [&] { ++destroyed; }});
    ASSERT_TRUE(waitFor([&] { return !warm.working(); }));
    warm.queueDraw(1, gl->TRIANGLES, 0, 0, 0, 3, std::vector<int>(16, 1));
    EXPECT_EQ(warm.waiting(), 0);
    EXPECT_EQ(warm.made(), 0);
  }
  EXPECT_EQ(released, 0);
  EXPECT_EQ(destroyed, 1);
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
  for (int i = 0; i < 5; ++i) warm->queueDraw(1, gl->TRIANGLES, 0, 0, 0, 3, std::vector<int>(16, 1));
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

  // A spent budget no longer holds draws back: handing one over costs the frame nothing to speak of.
  const WebGLRenderer::WarmUp found = renderer->warmUp(scene, camera, -1);
  EXPECT_EQ(found.drawn, 3);
  EXPECT_EQ(found.pending, 0);
  ASSERT_TRUE(waitFor([&] { return renderer->warmUpWaiting() == 0; }));
  EXPECT_EQ(warm->made(), 3);
  // The next pass makes the thread's first draw of the squares' program here too, before any shown frame draws it.
  const WebGLRenderer::WarmUp second = renderer->warmUp(scene, camera, -1);
  EXPECT_EQ(second.drawn, 0);
  EXPECT_EQ(second.primed, 1);
  // The shown frame meets no combination it has not readied, and that draw left nothing of its own in it: the
  // middle square is white on the cleared view.
  const int64_t firstDraws = renderer->firstDraws();
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), firstDraws);
  const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
  const auto image = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, 32, 32);
  EXPECT_TRUE(terravox_test::pixelNear(image, 16, 16, {255, 255, 255, 255}, 1));
  EXPECT_TRUE(terravox_test::pixelNear(image, 2, 2, {0, 0, 0, 255}, 1));
  EXPECT_EQ(renderer->warmUp(scene, camera, -1).primed, 0);
  EXPECT_EQ(gl->getError(), 0);

  // A shown frame primes what the thread drew first since the last pass before it draws anything itself. Two
  // squares get materials of programs not drawn yet, which a pass hands to the thread.
  squares[0]->material = std::make_shared<MeshPhongMaterial>();
  squares[2]->material = std::make_shared<MeshStandardMaterial>();
  const WebGLRenderer::WarmUp readied = renderer->warmUp(scene, camera, 60000);
  EXPECT_EQ(readied.drawn, 2);
  ASSERT_TRUE(waitFor([&] { return renderer->warmUpWaiting() == 0; }));
  // The middle one gets a third, which the shown frame draws first, so no later pass primes it.
  squares[1]->material = std::make_shared<MeshDepthMaterial>();
  const int64_t primedBefore = renderer->primedDraws();
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->primedDraws(), primedBefore + 2);
  // The frame is drawn into its own target after priming elsewhere: the middle square, white in the frame before,
  // shows its depth in a dark grey now (near the far end of the depth range).
  const uint8_t grey = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 16, 16, 1, 1).pixel(0, 0)[0];
  EXPECT_GT(grey, 0);
  EXPECT_LT(grey, 64);
  EXPECT_EQ(renderer->warmUp(scene, camera, -1).primed, 0);
  EXPECT_EQ(gl->getError(), 0);
  // Letting the renderer go stops the thread before the programs go.
  renderer->dispose();
  EXPECT_EQ(warm.use_count(), 1);
}

}  // namespace
}  // namespace terravox_gl_plugin
