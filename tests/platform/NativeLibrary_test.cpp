/*
 * Tests NativeLibrary against the system maths library. open and lookup must return callable
 * exports, and providesSymbol must report presence without throwing. Failures to load or look up
 * throw invalid_argument with a message that starts by naming the library or symbol. While a
 * Substitute lives, opening its file name yields the given symbol table; an inner substitute
 * shadows an outer one, and the real library returns when both end.
 */
#include "platform/NativeLibrary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace platform {
namespace {

using CosFunction = double (*)(double);

// Returns a value that cos(0) never gives, so a call shows whether the substitute or the real
// function ran.
double fakeCos(double) {
  return 42.0;
}

TEST(NativeLibrary, OpensASystemLibraryAndFindsItsExports) {
  const NativeLibrary math = NativeLibrary::open("libm.so.6");
  auto cosine = reinterpret_cast<CosFunction>(math.lookup("cos"));
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_TRUE(math.providesSymbol("cos"));
  EXPECT_FALSE(math.providesSymbol("no_such_symbol_here"));
}

TEST(NativeLibrary, FailuresNameTheLibraryOrSymbol) {
  try {
    NativeLibrary::openBesideExecutable("libno_such_library_here.so");
    FAIL() << "expected a load failure";
  } catch (const std::invalid_argument& error) {
    // rfind(prefix, 0) is 0 only when the message starts with the prefix; the reason text after it
    // is left unchecked.
    EXPECT_EQ(std::string(error.what()).rfind("Failed to load dynamic library 'libno_such_library_here.so': ", 0), 0u)
        << error.what();
  }
  try {
    NativeLibrary::open("libm.so.6").lookup("no_such_symbol_here");
    FAIL() << "expected a lookup failure";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Failed to lookup symbol 'no_such_symbol_here': ", 0), 0u)
        << error.what();
  }
}

TEST(NativeLibrary, SubstitutesStandInForAFileWhileTheyLive) {
  {
    NativeLibrary::Substitute outer("libm.so.6", {{"cos", reinterpret_cast<void*>(&fakeCos)}});
    {
      // An empty table hides every symbol, including the outer substitute's "cos".
      NativeLibrary::Substitute inner("libm.so.6", {});
      EXPECT_FALSE(NativeLibrary::open("libm.so.6").providesSymbol("cos"));
      EXPECT_THROW(NativeLibrary::open("libm.so.6").lookup("cos"), std::invalid_argument);
    }
    // openBesideExecutable sees the outer substitute as well as open does.
    const NativeLibrary math = NativeLibrary::openBesideExecutable("libm.so.6");
    EXPECT_EQ(reinterpret_cast<CosFunction>(math.lookup("cos"))(0.0), 42.0);
  }
  EXPECT_EQ(reinterpret_cast<CosFunction>(NativeLibrary::open("libm.so.6").lookup("cos"))(0.0), 1.0);
}

}  // namespace
}  // namespace platform
