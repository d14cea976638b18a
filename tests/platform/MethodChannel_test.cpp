/*
 * Tests MethodChannel dispatch. ScopedHandler installs a handler for a channel name while it lives
 * and restores the previous one when it ends. invokeMethod returns a Future<Value> answered by
 * that handler, and replies are read after running a virtual-clock EventLoop until it is idle.
 * NativeMethodHandler bridges a channel to a C-convention function looked up through
 * NativeLibrary, with JSON text passed both ways. Each failure is checked as an exception: no
 * handler, a throwing handler, a native error envelope, a native side that never replies, and an
 * unknown symbol.
 */
#include "platform/MethodChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/NativeMethodHandler.h"
#include "platform/Promise.h"

namespace platform {
namespace {

class MethodChannelTest : public ::testing::Test {
 protected:
  // Running the loop until idle delivers any reply queued on it before get(); get() then returns
  // the value or rethrows the failure.
  Value replyOf(const Future<Value>& future) {
    loop.runUntilIdle();
    return future.get();
  }

  EventLoop loop{EventLoop::ClockKind::Virtual};
};

TEST_F(MethodChannelTest, CallsReachTheInstalledHandlerOfTheirChannelOnly) {
  std::vector<std::string> calls;
  MethodChannel::ScopedHandler fake("test_channel", [&](const std::string& method, const Value& arguments) {
    calls.push_back(method + " " + arguments.toJson());
    return makeReadyFuture(Value(ValueList{1, 2}));
  });
  MethodChannel channel("test_channel");
  EXPECT_EQ(replyOf(channel.invokeMethod("getThing", Value(ValueMap{{"id", 3}}))), Value(ValueList{1, 2}));
  // The handler sees the arguments as they were built, shown through toJson as {"id":3}.
  EXPECT_EQ(calls, std::vector<std::string>{R"(getThing {"id":3})"});

  // No handler is installed for this name, so the future has already failed and get() throws
  // without running the loop.
  Future<Value> other = MethodChannel("other_channel").invokeMethod("getThing");
  try {
    other.get();
    FAIL() << "expected a missing-handler error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "No implementation found for method getThing on channel other_channel");
  }
}

TEST_F(MethodChannelTest, AHandlerErrorFailsTheCall) {
  MethodChannel::ScopedHandler fake(
      "test_channel", [](const std::string&, const Value&) -> Future<Value> { throw std::runtime_error("refused"); });
  Future<Value> reply = MethodChannel("test_channel").invokeMethod("anything");
  EXPECT_THROW(reply.get(), std::runtime_error);
}

TEST_F(MethodChannelTest, ScopedHandlersRestoreTheOneBefore) {
  // Each handler answers every call with its own n, so a reply shows which handler served it.
  auto answer = [](int n) { return [n](const std::string&, const Value&) { return makeReadyFuture(Value(n)); }; };
  MethodChannel channel("test_channel");
  {
    MethodChannel::ScopedHandler outer("test_channel", answer(1));
    {
      MethodChannel::ScopedHandler inner("test_channel", answer(2));
      EXPECT_EQ(replyOf(channel.invokeMethod("m")), Value(2));
    }
    EXPECT_EQ(replyOf(channel.invokeMethod("m")), Value(1));
  }
  // No handler was installed before the outer scope, so once both scopes end the channel has none.
  EXPECT_FALSE(MethodChannel::hasHandler("test_channel"));
}

// A native-side handler with the C calling convention: echoes its call, fails "fail", stays silent on "mute".
void echoHandler(const char* method, const char* argumentsJson, NativeMethodReply reply, void* context) {
  // Returning without calling reply leaves the call unanswered; the test expects get() on such a
  // call to throw.
  if (std::strcmp(method, "mute") == 0) return;
  if (std::strcmp(method, "fail") == 0) {
    // The reply is a JSON envelope: an "error" key fails the call with that text, while a "result"
    // key carries the reply value.
    reply(context, R"({"error": "the native side failed"})");
    return;
  }
  const std::string envelope =
      std::string(R"({"result": {"method": ")") + method + R"(", "arguments": )" + argumentsJson + "}}";
  reply(context, envelope.c_str());
}

TEST_F(MethodChannelTest, NativeHandlersReceiveAndAnswerWithKindsIntact) {
  // While this lives, NativeLibrary::open of that file name yields this table, which maps "handle"
  // to echoHandler, so no plugin file is needed.
  NativeLibrary::Substitute plugin("libecho_plugin.so", {{"handle", reinterpret_cast<void*>(&echoHandler)}});
  MethodChannel::ScopedHandler native("echo", NativeMethodHandler(NativeLibrary::open("libecho_plugin.so"), "handle"));
  MethodChannel channel("echo");

  const Value arguments(ValueMap{{"options", ValueMap{{"width", 1000}, {"dpr", 1.0}, {"alpha", false}}},
                                 {"list", ValueList{1, 2.5, "x", Value()}}});
  const Value reply = replyOf(channel.invokeMethod("initialize", arguments));
  EXPECT_EQ(reply.at("method").asString(), "initialize");
  EXPECT_EQ(reply.at("arguments"), arguments);
  // Ints and doubles must keep their kinds through the JSON round trip: 1000 stays an int, and 1.0
  // stays a double rather than becoming 1.
  EXPECT_TRUE(reply.at("arguments").at("options").at("width").isInt());
  EXPECT_TRUE(reply.at("arguments").at("options").at("dpr").isDouble());

  Future<Value> failed = channel.invokeMethod("fail");
  try {
    failed.get();
    FAIL() << "expected the native error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the native side failed");
  }
  // The native side never replies to "mute", and get() on the call throws rather than returning a
  // value.
  EXPECT_THROW(channel.invokeMethod("mute").get(), std::runtime_error);
  // The substituted library has no "absent" symbol, so building the handler throws at once.
  EXPECT_THROW(NativeMethodHandler(NativeLibrary::open("libecho_plugin.so"), "absent"), std::invalid_argument);
}

}  // namespace
}  // namespace platform
