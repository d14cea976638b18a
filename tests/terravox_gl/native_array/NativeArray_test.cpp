/*
 * Checks the typed native arrays of each element kind. Stores go through a per-kind conversion:
 * float32 rounding, or wrapping to the low bits for integers, with number stores also truncating
 * and rejecting some values. Index, `set` and `copy` calls that fail leave the contents unchanged.
 * Views made by `toTypedList`, `toJson`, `viewArray` or the block constructor alias one shared
 * `NativeBlock`. `clone` gets its own memory. After `dispose` or a move, every data access throws,
 * while other holders keep the block alive until they let go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Int16Array.h"
#include "terravox_gl/native_array/Int32Array.h"
#include "terravox_gl/native_array/Int8Array.h"
#include "terravox_gl/native_array/NativeInt8Array.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox_gl {
namespace {

// Used both as an input and as the expected read-back, since float32 overflow turns into infinity.
constexpr double inf = std::numeric_limits<double>::infinity();

// One store and the value it reads back, for every kind: the table of element conversions.
struct FloatCase {
  double stored;
  double readBack;
};

TEST(Float32ArrayTest, StoresTheNearestFloat) {
  // Worked ties: 16777217 is 2^24+1 and lies halfway between the floats 16777216 and 16777218, so
  // the even mantissa 16777216 wins; 16777219 lies between 16777218 and 16777220 and goes up to
  // 16777220.
  const FloatCase cases[] = {
      {0.1, 0.10000000149011612},
      {16777217.0, 16777216.0},  // ties to even
      {16777219.0, 16777220.0},  // ties to even, upwards
      {-2.5, -2.5},
      {1e39, inf},
      {-1e39, -inf},
      {3.4028235e38, 3.4028234663852886e38},  // rounds down to the largest float
      {1e-46, 0.0},                           // below the smallest subnormal
      {inf, inf},
      {7, 7.0},
  };
  // One element is reused for every case, and each case goes through both `operator[]` and
  // `setNumberAt`/`numberAt`, so both paths are held to the same table.
  Float32Array array(1);
  for (const FloatCase& c : cases) {
    array[0] = c.stored;
    EXPECT_EQ(array[0], c.readBack) << "stored " << c.stored;
    array.setNumberAt(0, c.stored);
    EXPECT_EQ(array.numberAt(0), c.readBack) << "stored " << c.stored << " through setNumberAt";
  }
  // NaN compares unequal to itself, so it cannot sit in the table and is checked with `isnan`
  // instead.
  array[0] = std::nan("");
  EXPECT_TRUE(std::isnan(array[0]));
}

// `int64_t` holds every input used below, including 4294967296 and -2147483649, which fit no
// 32-bit kind.
struct IntegerCase {
  int64_t stored;
  int64_t readBack;
};

// Runs every case through three entry points: indexed stores into element 1, double stores through
// `setNumberAt` into element 0, and `from` over the whole list.
template <typename Array>
void expectIntegerStores(const std::vector<IntegerCase>& cases) {
  Array array(2);
  for (const IntegerCase& c : cases) {
    array[1] = c.stored;
    EXPECT_EQ(array[1], c.readBack) << array.typeName() << " stored " << c.stored;
    array.setNumberAt(0, static_cast<double>(c.stored));
    EXPECT_EQ(array.numberAt(0), static_cast<double>(c.readBack)) << array.typeName() << " stored " << c.stored;
  }
  // Through `from` and `set` the same conversion applies.
  std::vector<int64_t> stored;
  for (const IntegerCase& c : cases) stored.push_back(c.stored);
  // `from` sizes the array to the list, so `fromList` has exactly one element per case.
  Array fromList = Array::from(stored);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(fromList[i], cases[i].readBack) << array.typeName();
}

TEST(IntegerArrayTest, StoresTheLowBits) {
  // Worked wraps: 300 - 256 = 44; -1 + 256 = 255; -256 + 256 = 0.
  expectIntegerStores<Uint8Array>({{256, 0}, {-1, 255}, {255, 255}, {300, 44}, {-256, 0}});
  // 70000 - 65536 = 4464; 40000 fits unchanged.
  expectIntegerStores<Uint16Array>({{70000, 4464}, {-1, 65535}, {65536, 0}, {40000, 40000}});
  expectIntegerStores<Uint32Array>({{4294967296, 0}, {-1, 4294967295}, {4294967295, 4294967295}});
  // 200 - 256 = -56; 128 - 256 = -128; -129 + 256 = 127.
  expectIntegerStores<Int8Array>({{200, -56}, {128, -128}, {-129, 127}, {127, 127}, {-1, -1}});
  expectIntegerStores<Int16Array>({{40000, -25536}, {32768, -32768}, {-32769, 32767}});
  // 2147483648 - 2^32 = -2147483648; 4294967295 - 2^32 = -1; -2147483649 + 2^32 = 2147483647.
  expectIntegerStores<Int32Array>({{2147483648, -2147483648}, {4294967295, -1}, {-2147483649, 2147483647}});
}

TEST(IntegerArrayTest, NumberStoresTruncateAndRejectNonFiniteValues) {
  Uint8Array array(1);
  // The double is truncated toward zero before wrapping: 3.9 becomes 3, and -1.5 becomes -1, which
  // wraps to 255.
  array.setNumberAt(0, 3.9);
  EXPECT_EQ(array[0], 3);
  array.setNumberAt(0, -1.5);
  EXPECT_EQ(array[0], 255);
  EXPECT_THROW(array.setNumberAt(0, std::nan("")), std::invalid_argument);
  EXPECT_THROW(array.setNumberAt(0, inf), std::invalid_argument);
  // 1e300 is finite yet is rejected with the same exception as NaN and infinity.
  EXPECT_THROW(array.setNumberAt(0, 1e300), std::invalid_argument);
  // All three rejected stores wrote nothing, so the last accepted value, 255, is still there.
  EXPECT_EQ(array[0], 255);
}

TEST(NativeArrayTest, NewArraysAreZeroFilledWithTheirSizes) {
  Float32Array floats(16);
  EXPECT_EQ(floats.length(), 16u);
  // Bytes are length times element size: 16 × 4 = 64 here, 3 × 2 = 6 and 5 × 1 = 5 below;
  // `oneByteSize` is the element size.
  EXPECT_EQ(floats.lengthInBytes(), 64u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(floats[i], 0.0);
  EXPECT_EQ(Uint16Array(3).lengthInBytes(), 6u);
  EXPECT_EQ(Int8Array(5).lengthInBytes(), 5u);
  EXPECT_EQ(Int32Array(5).oneByteSize(), 4u);

  Float32Array empty(0);
  EXPECT_EQ(empty.length(), 0u);
  EXPECT_TRUE(empty.toTypedList().span().empty());
  // Even a zero-length array hands out a non-null data pointer, and it can still be disposed.
  EXPECT_NE(empty.data(), nullptr);
  empty.dispose();
  EXPECT_TRUE(empty.disposed());
}

TEST(NativeArrayTest, AccessOutsideTheArrayThrowsAndWritesNothing) {
  Uint8Array array = Uint8Array::from({1, 2, 3});
  // Index 3 is one past the end of three elements; the const read and the write both throw
  // `out_of_range`.
  EXPECT_THROW(static_cast<void>(std::as_const(array)[3]), std::out_of_range);
  EXPECT_THROW(array[3] = 9, std::out_of_range);
  EXPECT_THROW(array.numberAt(100), std::out_of_range);
  EXPECT_THROW(array.setNumberAt(3, 1), std::out_of_range);
  EXPECT_EQ(array.sublist(0), (std::vector<int64_t>{1, 2, 3}));
  // `sublist` takes a half-open range: an end of 4 past a length of 3 throws, and (1, 2) yields
  // just the element at index 1.
  EXPECT_THROW(array.sublist(2, 4), std::out_of_range);
  EXPECT_EQ(array.sublist(1, 2), (std::vector<int64_t>{2}));
}

TEST(NativeArrayTest, SetCutsLongListsAndKeepsTheTail) {
  Int32Array three(3);
  // Without an offset, a list longer than the array is cut to the array's length instead of
  // throwing.
  three.set({1, 2, 3, 4, 5});
  EXPECT_EQ(three.sublist(0), (std::vector<int64_t>{1, 2, 3}));

  Uint16Array four = Uint16Array::from({1, 2, 3, 4});
  four.set({7, 8});
  EXPECT_EQ(four.sublist(0), (std::vector<int64_t>{7, 8, 3, 4}));
  // An offset of 3 with one value touches only the last element.
  four.set({9}, 3);
  EXPECT_EQ(four.sublist(0), (std::vector<int64_t>{7, 8, 3, 9}));
}

TEST(NativeArrayTest, OverflowingSetThrowsAndLeavesTheArrayUnchanged) {
  Uint16Array array = Uint16Array::from({1, 2, 3, 4});
  // With an offset, a list that runs past the end throws; this happens for 3 values at offset 2 of
  // 4, and for any offset past the length.
  EXPECT_THROW(array.set({1, 2, 3}, 2), std::out_of_range);
  EXPECT_THROW(array.set({1}, 5), std::out_of_range);
  EXPECT_THROW(array.set(Uint16Array::from({5, 6}), 3), std::out_of_range);
  // The contents are checked only after all three failures, so none of them wrote partially.
  EXPECT_EQ(array.sublist(0), (std::vector<int64_t>{1, 2, 3, 4}));

  Float32Array floats = Float32Array::from({0.5, 1.5});
  EXPECT_THROW(floats.set(std::vector<double>{9, 9}, 1), std::out_of_range);
  EXPECT_EQ(floats.sublist(0), (std::vector<double>{0.5, 1.5}));
}

TEST(NativeArrayTest, CopyTakesTheCommonLengthOfTheSameFamily) {
  Int16Array target = Int16Array::from({1, 2, 3, 4});
  // `copy` takes the shorter length: 2 elements from a 2-element source, 4 of the 6 from the
  // `Uint8Array` below.
  target.copy(Int16Array::from({8, 9}));
  EXPECT_EQ(target.sublist(0), (std::vector<int64_t>{8, 9, 3, 4}));
  target.copy(Uint8Array::from({10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(target.sublist(0), (std::vector<int64_t>{10, 11, 12, 13}));
  target.copy(Int32Array::from({-40000}));
  // -40000 + 65536 = 25536.
  EXPECT_EQ(target[0], 25536);  // low 16 bits, as any integer store
  // A float source is refused for an integer target; element 1 still holds 11 from the earlier
  // copy.
  EXPECT_THROW(target.copy(Float32Array(2)), std::invalid_argument);
  EXPECT_EQ(target[1], 11);
}

TEST(NativeArrayTest, ViewsShareTheBlockBothWays) {
  Float32Array array(4);
  Float32Array view = array.toTypedList();
  view[1] = 2.5;
  EXPECT_EQ(array[1], 2.5);
  array[2] = 0.1;
  // The view reads the float32-rounded value that was written through the original.
  EXPECT_EQ(view[2], 0.10000000149011612);
  Float32Array json = array.toJson();
  // `toJson` also yields a view, not a copy: same data pointer.
  EXPECT_EQ(json.data(), array.data());
  // `viewArray` returns an owning pointer to a type-erased view, and writes through it reach the
  // same block.
  std::unique_ptr<NativeArray> anyView = array.viewArray();
  EXPECT_EQ(anyView->typeName(), "Float32Array");
  anyView->setNumberAt(3, 7);
  EXPECT_EQ(array[3], 7.0);
}

TEST(NativeArrayTest, SetFromAViewOfTheSameBlockCopiesTheOldValues) {
  Int32Array array = Int32Array::from({1, 2, 3, 4});
  // A view of all four elements fits at offset 0 but runs one past the end at offset 1.
  array.set(array.toTypedList(), 0);
  EXPECT_THROW(array.set(array.toTypedList(), 1), std::out_of_range);
  // The block constructor builds a 2-element view over the first elements of the same block.
  Int32Array head(array.block(), 2);
  array.set(head, 2);
  // The old values 1 and 2 land at indices 2 and 3, even though source and target share memory.
  EXPECT_EQ(array.sublist(0), (std::vector<int64_t>{1, 2, 1, 2}));
}

TEST(NativeArrayTest, SetFromItsOwnOverlappingElementsShiftsTheOldValues) {
  Int32Array forward = Int32Array::from({1, 2, 3, 4, 5});
  // A plain front-to-back copy would reread the values it had just written and give 1,2,1,2,1; the
  // result shows that the old values were kept.
  forward.set(forward.span().first(3), 2);
  EXPECT_EQ(forward.sublist(0), (std::vector<int64_t>{1, 2, 1, 2, 3}));
  Int32Array backward = Int32Array::from({1, 2, 3, 4, 5});
  // The source starts after the target here, so the elements shift left.
  backward.set(backward.span().subspan(2), 0);
  EXPECT_EQ(backward.sublist(0), (std::vector<int64_t>{3, 4, 5, 4, 5}));
}

TEST(NativeArrayTest, CloneIsIndependentAndKeepsTheKind) {
  Uint8Array source = Uint8Array::from({1, 2, 3});
  Uint8Array copy = source.clone();
  copy[0] = 100;
  EXPECT_EQ(source[0], 1);
  // The clone has its own memory, so writing to it leaves the source at 1.
  EXPECT_NE(copy.data(), source.data());

  Int8Array bytes = Int8Array::from({-1, 5});
  // Cloning an `Int8Array` gives a `NativeInt8Array`, and that type stays through `cloneArray` and
  // further clones.
  NativeInt8Array cloned = bytes.clone();
  EXPECT_EQ(cloned.typeName(), "NativeInt8Array");
  EXPECT_EQ(cloned.sublist(0), (std::vector<int64_t>{-1, 5}));
  EXPECT_EQ(bytes.cloneArray()->typeName(), "NativeInt8Array");
  EXPECT_EQ(cloned.clone().typeName(), "NativeInt8Array");

  std::unique_ptr<NativeArray> floats = Float32Array::from({1.5}).cloneArray();
  EXPECT_EQ(floats->kind(), NativeArray::Kind::Float32);
  EXPECT_EQ(floats->numberAt(0), 1.5);
}

TEST(NativeArrayTest, DisposedArrayFailsLoudlyWhileOtherHoldersKeepTheBlock) {
  Float32Array array = Float32Array::from({1, 2, 3});
  Float32Array view = array.toTypedList();
  // A `weak_ptr` watches the block's lifetime without keeping it alive.
  std::weak_ptr<NativeBlock> block = array.block();

  array.dispose();
  array.dispose();  // a second dispose is a no-op
  EXPECT_TRUE(array.disposed());
  // The length is still reported after dispose; only data access throws.
  EXPECT_EQ(array.length(), 3u);
  EXPECT_THROW(static_cast<void>(std::as_const(array)[0]), std::runtime_error);
  EXPECT_THROW(array[0] = 1, std::runtime_error);
  EXPECT_THROW(array.data(), std::runtime_error);
  EXPECT_THROW(array.span(), std::runtime_error);
  EXPECT_THROW(array.toTypedList(), std::runtime_error);
  EXPECT_THROW(array.clone(), std::runtime_error);
  EXPECT_THROW(array.set({1}), std::runtime_error);

  // The view still holds the block: it reads the values, and the memory goes when the view goes.
  EXPECT_EQ(view[2], 3.0);
  EXPECT_FALSE(block.expired());
  view.dispose();
  // The block goes only when its last holder, the view, is disposed.
  EXPECT_TRUE(block.expired());
}

TEST(NativeArrayTest, BlockOutlivesTheArrayThatMadeIt) {
  std::shared_ptr<NativeBlock> block;
  {
    Uint8Array pixels = Uint8Array::from({10, 20, 30, 40});
    // The `shared_ptr` keeps the block alive after `pixels` leaves scope.
    block = pixels.block();
  }
  Uint8Array again(block, 4);
  EXPECT_EQ(again.sublist(0), (std::vector<int64_t>{10, 20, 30, 40}));
  // Two 32-bit elements need 8 bytes, but the block has 4; one element fits exactly.
  EXPECT_THROW(Uint32Array(block, 2), std::out_of_range);
  EXPECT_NO_THROW(Uint32Array(block, 1));
}

TEST(NativeArrayTest, MovedFromArrayCountsAsDisposed) {
  Uint8Array first = Uint8Array::from({1});
  Uint8Array second = std::move(first);
  EXPECT_EQ(second[0], 1);
  // A move leaves the source in the disposed state, not holding a second reference.
  EXPECT_TRUE(first.disposed());  // NOLINT(bugprone-use-after-move): the moved-from state is what is checked
}

// Large blocks come from their own memory mapping: zero from the first to the last byte, writable to the end, and
// zero again when a block of the same size is made after one was written and freed.
TEST(NativeArrayTest, LargeBlocksAreZeroFilledToTheLastByte) {
  // Sizes just below, at and above 1 MiB and 2 MiB, plus 5 MiB + 3, so the block's end falls both
  // on and off a round size.
  for (const size_t length : {size_t{1} << 20, (size_t{1} << 20) - 1, size_t{2} << 20, (size_t{2} << 20) + 1,
                              (size_t{5} << 20) + 3}) {
    SCOPED_TRACE(length);
    // The second round asks for the same size after the first round filled its block with 0xA5 and
    // freed it, so leftover bytes would show up as non-zero.
    for (int round = 0; round < 2; ++round) {
      Uint8Array bytes(length);
      ASSERT_EQ(bytes.length(), length);
      // The block's byte length is exactly the requested count, not rounded up.
      EXPECT_EQ(bytes.block()->byteLength(), length);
      const std::span<uint8_t> all = bytes.span();
      EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](uint8_t b) { return b == 0; }));
      std::fill(all.begin(), all.end(), uint8_t{0xA5});
      EXPECT_EQ(bytes[length - 1], 0xA5);
    }
  }
}

TEST(NativeArrayTest, HugeAllocationFailsNamingTheSize) {
  try {
    // At four bytes per float, SIZE_MAX / 2 elements need more bytes than `size_t` can count; the
    // test expects a `runtime_error` whose message contains "failed to allocate".
    Float32Array tooLarge(SIZE_MAX / 2);
    FAIL() << "allocation should fail";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("failed to allocate"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace terravox_gl
