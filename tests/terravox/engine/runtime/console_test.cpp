/*
 * Checks that the engine console's warn and error each print exactly one captured line, with an
 * optional data argument formatted after the message and left out entirely when it is null or not
 * given.
 */
#include "terravox/engine/extra/console.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"

namespace terravox::engine {
namespace {

TEST(EngineConsole, PrintsOneLinePerMessage) {
  platform::Console::Capture capture;
  console::warn("ENGINE.Something: careful");
  // The list is rendered as [1, 2.5] and appended directly to the message, so the message's own
  // trailing space is the only separator.
  console::error("ENGINE.WebGLMorphtargets: Unsupported morph attribute data type: ", platform::ValueList{1, 2.5});
  console::error("plain message", nullptr);
  console::error("no data");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "ENGINE.Something: careful",
                                 "ENGINE.WebGLMorphtargets: Unsupported morph attribute data type: [1, 2.5]",
                                 "plain message",
                                 "no data",
                             }));
}

}  // namespace
}  // namespace terravox::engine
