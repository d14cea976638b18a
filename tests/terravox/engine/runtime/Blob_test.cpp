/*
 * Tests Blob as a view over a shared byte vector: it keeps the vector alive through its shared
 * pointer, exposes an offset and length through data(), and carries an options map. Construction
 * checks the range against the buffer size and refuses a null buffer.
 */
#include "terravox/engine/extra/Blob.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace terravox::engine {
namespace {

TEST(Blob, ViewsTheBytesOfTheBufferWithoutCopying) {
  auto buffer = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5});
  // Offset 1 and length 3 over {1, 2, 3, 4, 5} cover the bytes 2, 3 and 4.
  const Blob blob(buffer, 1, 3, {{"type", "image/png"}});
  ASSERT_EQ(blob.data().size(), 3u);
  EXPECT_EQ(blob.data().data(), buffer->data() + 1);
  EXPECT_EQ(blob.options().at("type").asString(), "image/png");

  const Blob whole(buffer, {{"type", "image/jpeg"}});
  EXPECT_EQ(whole.data().size(), 5u);

  // The view stays valid after the loader lets go of its buffer.
  buffer.reset();
  // Index 2 of the view is element 3 of the buffer, value 4, still readable because the Blob holds
  // its own shared reference.
  EXPECT_EQ(blob.data()[2], 4);
}

TEST(Blob, RejectsRangesOutsideTheBuffer) {
  auto buffer = std::make_shared<const std::vector<uint8_t>>(4, uint8_t{0});
  // An empty range starting exactly at the end (4 of 4) is allowed; starting at 5 is already past
  // it.
  EXPECT_NO_THROW(Blob(buffer, 4, 0, {}));
  EXPECT_THROW(Blob(buffer, 5, 0, {}), std::out_of_range);
  EXPECT_THROW(Blob(buffer, 2, 3, {}), std::out_of_range);
  // Offset 2 plus size_t max wraps around to 1, yet the range must still be refused.
  EXPECT_THROW(Blob(buffer, 2, std::numeric_limits<size_t>::max(), {}), std::out_of_range);
  EXPECT_THROW(Blob(nullptr, {}), std::invalid_argument);
  EXPECT_THROW(Blob(nullptr, 0, 0, {}), std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
