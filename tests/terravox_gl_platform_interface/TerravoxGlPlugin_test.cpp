/*
 * Tests TerravoxGlPlugin, which talks to the native plug-in over the "terravox_gl" method channel
 * and then makes the GL context current through the plug-in library's makeCurrent export. The
 * fixture answers channel calls from a reply table, or holds them as promises the test completes,
 * and substitutes both native libraries. Its makeCurrent records the handle, the virtual time and
 * the console lines printed before it. A virtual-clock loop moves time exactly, which matters
 * because prepareContext waits one second after the handle list arrives. Operations run in order:
 * initialize, which yields textureId, then prepareContext, updateTexture and dispose.
 */
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/MethodChannel.h"
#include "platform/NativeLibrary.h"
#include "platform/Promise.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"
#include "terravox_gl_platform_interface/OpenGL.h"

namespace terravox_gl {
namespace {

using namespace std::chrono_literals;
using platform::Future;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;

// Stands in for the native plug-in: the channel "terravox_gl" records every message and answers from a table,
// and the plug-in library is replaced by one whose "makeCurrent" records its calls.
class TerravoxGlPluginTest : public ::testing::Test {
 protected:
  struct Sent {
    std::string method;
    Value arguments;
  };
  struct MakeCurrentCall {
    int64_t handle;
    long atMs;
    std::vector<std::string> linesBefore;
  };

  // makeCurrent is reached through a plain function pointer that cannot capture, so the fixture
  // publishes itself in a static for recordingMakeCurrent to find.
  TerravoxGlPluginTest() { active = this; }
  ~TerravoxGlPluginTest() override { active = nullptr; }

  // Returns makeCurrentAnswer; an answer of 0 makes prepareContext fail.
  static int64_t recordingMakeCurrent(int64_t handle) {
    active->makeCurrentCalls.push_back({handle, active->elapsedMs(), active->console.lines()});
    return active->makeCurrentAnswer;
  }

  // Virtual time in milliseconds, so a call one second after the start reads 1000.
  long elapsedMs() const {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(loop.now().time_since_epoch()).count());
  }

  // Records every message. With deferReplies it returns an unresolved future and keeps its promise
  // under the method name, replacing any earlier one for that method. Otherwise it answers from
  // replies, or throws, and the throw surfaces as the operation's error.
  Future<Value> answer(const std::string& method, const Value& arguments) {
    sent.push_back({method, arguments});
    if (deferReplies) {
      platform::Promise<Value> later;
      pending.insert_or_assign(method, later);
      return later.future();
    }
    auto reply = replies.find(method);
    if (reply == replies.end()) throw std::runtime_error("the plug-in refused " + method);
    return platform::makeReadyFuture(reply->second);
  }

  std::vector<std::string> sentMethods() const {
    std::vector<std::string> methods;
    for (const auto& call : sent) methods.push_back(call.method);
    return methods;
  }

  static ValueMap gameOptions() {
    return ValueMap{{"antialias", true}, {"alpha", false}, {"width", 1000}, {"height", 600}, {"dpr", 1.5}};
  }

  // Runs all ready work so continuations of already answered calls finish before the test looks.
  template <typename T>
  Future<T> settled(Future<T> future) {
    loop.runUntilIdle();
    return future;
  }

  // get rethrows if initialize failed, so a bad reply stops the test here.
  void initializeWith(TerravoxGlPlugin& target, const Value& reply) {
    replies["initialize"] = reply;
    settled(target.initialize(gameOptions())).get();
  }

  static inline TerravoxGlPluginTest* active = nullptr;

  // Time moves only when the test advances it, making timer-driven steps exact.
  platform::EventLoop loop{platform::EventLoop::ClockKind::Virtual};
  platform::Console::Capture console;
  std::map<std::string, Value> replies;
  // With deferReplies, each call waits until the test completes its promise, as a real plug-in's reply does.
  bool deferReplies = false;
  std::map<std::string, platform::Promise<Value>> pending;
  std::vector<Sent> sent;
  std::vector<MakeCurrentCall> makeCurrentCalls;
  int64_t makeCurrentAnswer = 1;
  // Registered for the fixture's lifetime, so every message on "terravox_gl" goes to answer.
  platform::MethodChannel::ScopedHandler channel{
      "terravox_gl", [this](const std::string& method, const Value& arguments) { return answer(method, arguments); }};
  // The plug-in library exports only the recording makeCurrent, and libGL.so.1 is replaced by one
  // with no symbols.
  platform::NativeLibrary::Substitute pluginLibrary{"libterravox_gl_plugin.so",
                                                    {{"makeCurrent", reinterpret_cast<void*>(&recordingMakeCurrent)}}};
  platform::NativeLibrary::Substitute glLibrary{"libGL.so.1", {}};
  // Declared last, so it is built after the handler and substitutes and destroyed before them.
  TerravoxGlPlugin plugin;
};

TEST_F(TerravoxGlPluginTest, InitializeAlwaysSendsRenderToVideoFalseBesideTheOptions) {
  // Full options, empty options, and options that try to set renderToVideo themselves.
  const ValueMap optionSets[] = {
      gameOptions(),
      ValueMap{},
      ValueMap{{"renderToVideo", true}, {"width", 1}},
  };
  for (const ValueMap& options : optionSets) {
    sent.clear();
    replies["initialize"] = Value(ValueMap{{"textureId", 9}, {"note", "ready"}});
    TerravoxGlPlugin fresh;
    const ValueMap reply = settled(fresh.initialize(options)).get();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "initialize");
    // Options are nested untouched under "options", and renderToVideo false is added beside them
    // even when the options say true, with the keys in that order.
    EXPECT_EQ(sent[0].arguments, Value(ValueMap{{"options", options}, {"renderToVideo", false}}));
    EXPECT_EQ(sent[0].arguments.asMap().keys(), (std::vector<std::string>{"options", "renderToVideo"}));
    EXPECT_EQ(reply, (ValueMap{{"textureId", 9}, {"note", "ready"}}));
    EXPECT_EQ(fresh.textureId, 9);
  }
}

TEST_F(TerravoxGlPluginTest, PrepareContextMakesTheContextCurrentOneSecondAfterTheHandlesArrive) {
  initializeWith(plugin, Value(ValueMap{{"textureId", 9}}));
  sent.clear();
  replies["getEgl"] = Value(ValueList{1, 2, 3, 4, 5, 77});

  // getEgl is sent at once with the textureId, and the six handles are stored as they arrive.
  Future<void> ready = settled(plugin.prepareContext());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "getEgl");
  EXPECT_EQ(sent[0].arguments, Value(ValueMap{{"textureId", 9}}));
  EXPECT_EQ(plugin.egls(), (std::vector<int64_t>{1, 2, 3, 4, 5, 77}));

  // At 999ms nothing has happened yet; the timer fires at exactly 1000ms.
  loop.advance(999ms);
  EXPECT_TRUE(makeCurrentCalls.empty());
  EXPECT_FALSE(ready.isReady());

  loop.advance(1ms);
  ASSERT_EQ(makeCurrentCalls.size(), 1u);
  // makeCurrent gets the sixth entry, index 5, and the line naming it is printed just before the
  // call.
  EXPECT_EQ(makeCurrentCalls[0].handle, 77);
  EXPECT_EQ(makeCurrentCalls[0].atMs, 1000);
  EXPECT_EQ(makeCurrentCalls[0].linesBefore, std::vector<std::string>{"egl bindings makecurrenct77"});
  ASSERT_TRUE(ready.isReady());
  EXPECT_NO_THROW(ready.get());

  // The context is made current once only; nothing repeats.
  loop.advance(10s);
  EXPECT_EQ(makeCurrentCalls.size(), 1u);
}

TEST_F(TerravoxGlPluginTest, RepliesThatArriveLaterAreAwaited) {
  deferReplies = true;
  Future<ValueMap> initialized = settled(plugin.initialize(gameOptions()));
  EXPECT_FALSE(initialized.isReady());
  EXPECT_FALSE(plugin.textureId.has_value());
  pending.at("initialize").setValue(Value(ValueMap{{"textureId", 4}}));
  ASSERT_TRUE(settled(initialized).isReady());
  EXPECT_EQ(initialized.get(), (ValueMap{{"textureId", 4}}));
  EXPECT_EQ(plugin.textureId, 4);

  // The one-second wait starts when the handles arrive, not when they were asked for.
  Future<void> ready = plugin.prepareContext();
  // Five seconds pass with no reply, so no timer is running yet.
  loop.advance(5s);
  EXPECT_FALSE(ready.isReady());
  pending.at("getEgl").setValue(Value(ValueList{1, 2, 3, 4, 5, 77}));
  loop.advance(999ms);
  EXPECT_TRUE(makeCurrentCalls.empty());
  loop.advance(1ms);
  ASSERT_EQ(makeCurrentCalls.size(), 1u);
  // The reply at 5000ms plus the one-second wait gives 6000ms.
  EXPECT_EQ(makeCurrentCalls[0].atMs, 6000);
  ASSERT_TRUE(ready.isReady());
  EXPECT_NO_THROW(ready.get());

  // Both stay pending until their promises are completed; an error set on a promise comes back out
  // of get.
  Future<Value> updated = settled(plugin.updateTexture(5));
  Future<void> disposed = settled(plugin.dispose());
  EXPECT_FALSE(updated.isReady());
  EXPECT_FALSE(disposed.isReady());
  pending.at("updateTexture").setValue(Value("shown"));
  pending.at("dispose").setError(std::make_exception_ptr(std::runtime_error("the plug-in failed to dispose")));
  loop.runUntilIdle();
  EXPECT_EQ(updated.get(), Value("shown"));
  EXPECT_THROW(disposed.get(), std::runtime_error);
  EXPECT_EQ(sentMethods(), (std::vector<std::string>{"initialize", "getEgl", "updateTexture", "dispose"}));
}

TEST_F(TerravoxGlPluginTest, AFiveEntryHandleListFailsWithARangeErrorAndCallsNothing) {
  initializeWith(plugin, Value(ValueMap{{"textureId", 9}}));
  // With only five entries, index 5 is out of range, so prepareContext fails before printing or
  // calling anything.
  replies["getEgl"] = Value(ValueList{1, 2, 3, 4, 5});
  Future<void> ready = plugin.prepareContext();
  loop.advance(1s);
  ASSERT_TRUE(ready.isReady());
  EXPECT_THROW(ready.get(), std::out_of_range);
  EXPECT_TRUE(makeCurrentCalls.empty());
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(TerravoxGlPluginTest, AContextThatCannotBeMadeCurrentFailsPrepareContext) {
  initializeWith(plugin, Value(ValueMap{{"textureId", 9}}));
  // An answer of 0 from makeCurrent fails prepareContext after the one call.
  replies["getEgl"] = Value(ValueList{0, 0, 0, 0, 0, 3});
  makeCurrentAnswer = 0;
  Future<void> ready = plugin.prepareContext();
  loop.advance(1s);
  ASSERT_EQ(makeCurrentCalls.size(), 1u);
  ASSERT_TRUE(ready.isReady());
  EXPECT_THROW(ready.get(), std::runtime_error);
}

TEST_F(TerravoxGlPluginTest, WithoutATextureIdNothingIsSentAfterInitialize) {
  // A missing or null textureId leaves it unset, and each later operation then fails with
  // runtime_error without sending anything.
  for (const Value& reply : {Value(ValueMap{}), Value(ValueMap{{"textureId", Value()}})}) {
    sent.clear();
    TerravoxGlPlugin fresh;
    initializeWith(fresh, reply);
    EXPECT_FALSE(fresh.textureId.has_value());
    Future<void> prepared = settled(fresh.prepareContext());
    Future<Value> updated = settled(fresh.updateTexture(5));
    Future<void> disposed = settled(fresh.dispose());
    loop.advance(2s);
    EXPECT_THROW(prepared.get(), std::runtime_error);
    EXPECT_THROW(updated.get(), std::runtime_error);
    EXPECT_THROW(disposed.get(), std::runtime_error);
    EXPECT_EQ(sentMethods(), std::vector<std::string>{"initialize"});
    EXPECT_TRUE(makeCurrentCalls.empty());
  }
}

TEST_F(TerravoxGlPluginTest, UpdateTextureAndDisposeCarryTheTextureId) {
  initializeWith(plugin, Value(ValueMap{{"textureId", 9}}));
  sent.clear();
  replies["updateTexture"] = Value("shown");
  replies["dispose"] = Value(true);

  EXPECT_EQ(settled(plugin.updateTexture(5)).get(), Value("shown"));
  Future<void> disposed = settled(plugin.dispose());
  EXPECT_NO_THROW(disposed.get());

  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "updateTexture");
  // updateTexture sends the stored textureId with the source texture; dispose sends the textureId
  // alone.
  EXPECT_EQ(sent[0].arguments, Value(ValueMap{{"textureId", 9}, {"sourceTexture", 5}}));
  EXPECT_EQ(sent[1].method, "dispose");
  EXPECT_EQ(sent[1].arguments, Value(ValueMap{{"textureId", 9}}));
}

TEST_F(TerravoxGlPluginTest, RepliesOfTheWrongShapeAndRefusalsFailTheOperation) {
  struct Case {
    const char* what;
    Value initializeReply;
    Value getEglReply;
  };
  // A null getEgl reply marks cases where initialize itself must fail. In the last case 77.0 is a
  // double, which is not accepted among the integer handles.
  const Case cases[] = {
      {"initialize reply not a map", Value(ValueList{9}), Value()},
      {"textureId not an integer", Value(ValueMap{{"textureId", "9"}}), Value()},
      {"getEgl reply not a list", Value(ValueMap{{"textureId", 9}}), Value(ValueMap{})},
      {"getEgl reply not all integers", Value(ValueMap{{"textureId", 9}}), Value(ValueList{1, 2, 3, 4, 5, 77.0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerravoxGlPlugin fresh;
    replies["initialize"] = c.initializeReply;
    replies["getEgl"] = c.getEglReply;
    Future<ValueMap> initialized = settled(fresh.initialize(gameOptions()));
    if (c.getEglReply.isNull()) {
      EXPECT_THROW(initialized.get(), std::runtime_error);
      continue;
    }
    initialized.get();
    Future<void> prepared = fresh.prepareContext();
    loop.advance(1s);
    EXPECT_THROW(prepared.get(), std::runtime_error);
  }
  // No bad reply got as far as makeCurrent.
  EXPECT_TRUE(makeCurrentCalls.empty());

  // With no initialize reply the handler throws, and its message reaches the caller unchanged.
  replies.erase("initialize");
  try {
    settled(TerravoxGlPlugin().initialize(gameOptions())).get();
    FAIL() << "expected the plug-in's refusal";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the plug-in refused initialize");
  }
}

TEST_F(TerravoxGlPluginTest, ElementAndGlAreReadableOnceInitialised) {
  // Each accessor throws until initialize has completed.
  EXPECT_THROW(plugin.element(), std::runtime_error);
  EXPECT_THROW(plugin.gl(), std::runtime_error);
  EXPECT_THROW(plugin.openGL(), std::runtime_error);
  EXPECT_THROW(plugin.egls(), std::runtime_error);
  initializeWith(plugin, Value(ValueMap{{"textureId", 9}}));
  // After initialize, element is a null value, and gl returns the same object each time, the one
  // that openGL holds.
  EXPECT_TRUE(plugin.element().isNull());
  const auto gl = plugin.gl();
  ASSERT_NE(gl, nullptr);
  EXPECT_EQ(plugin.gl(), gl);
  EXPECT_EQ(plugin.openGL()->gl(), gl);
}

TEST_F(TerravoxGlPluginTest, HoldersKeepOneOpenGLESAndPassEntryFiveToTheExport) {
  // Disposing before init prints nothing; init then returns the same OpenGLES each time.
  OpenGL holder;
  holder.dispose();
  EXPECT_TRUE(console.lines().empty());
  auto first = holder.init();
  EXPECT_EQ(holder.init(), first);
  EXPECT_EQ(first->gl(), first->gl());
  // Disposing the holder after init and disposing the OpenGLES directly each print the same line.
  holder.dispose();
  first->dispose();
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{" OpenGLES dispose .... TODO ", " OpenGLES dispose .... TODO "}));

  console.clear();
  // Only the sixth entry is passed on, at full width.
  first->makeCurrent({0, 0, 0, 7, 8, 65536});
  ASSERT_EQ(makeCurrentCalls.size(), 1u);
  EXPECT_EQ(makeCurrentCalls[0].handle, 65536);
  EXPECT_EQ(console.lines(), std::vector<std::string>{"egl bindings makecurrenct65536"});
}

TEST_F(TerravoxGlPluginTest, APluginLibraryWithoutTheExportFailsAfterPrintingTheLine) {
  // In this scope the library has no makeCurrent, so the line is printed first and then the
  // missing export fails with invalid_argument.
  platform::NativeLibrary::Substitute withoutExport("libterravox_gl_plugin.so", {});
  OpenGLES holder;
  EXPECT_THROW(holder.makeCurrent({0, 0, 0, 0, 0, 5}), std::invalid_argument);
  EXPECT_EQ(console.lines(), std::vector<std::string>{"egl bindings makecurrenct5"});
}

TEST(TerravoxGlPlatform, TheInstanceTalksOverTheChannelWhileThePlatformBaseImplementsNothing) {
  platform::EventLoop loop(platform::EventLoop::ClockKind::Virtual);
  // The default instance is the method-channel implementation on "terravox_gl".
  auto* channelImplementation = dynamic_cast<MethodChannelTerravoxGl*>(&TerravoxGlPlatform::instance());
  ASSERT_NE(channelImplementation, nullptr);
  EXPECT_EQ(channelImplementation->methodChannel().name(), "terravox_gl");

  TerravoxGlPlugin plugin;
  // Seen as its platform base, the plug-in object does not answer calls itself and throws
  // logic_error.
  TerravoxGlPlatform& asPlatform = plugin;
  try {
    asPlatform.initialize_interface({}).get();
    FAIL() << "the plug-in object must not answer channel calls itself";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "initialize_interface() has not been implemented.");
  }
  // A null instance is refused, and a real one becomes the global instance.
  EXPECT_THROW(TerravoxGlPlatform::setInstance(nullptr), std::invalid_argument);
  auto replacement = std::make_shared<MethodChannelTerravoxGl>();
  TerravoxGlPlatform::setInstance(replacement);
  EXPECT_EQ(&TerravoxGlPlatform::instance(), replacement.get());
}

}  // namespace
}  // namespace terravox_gl
