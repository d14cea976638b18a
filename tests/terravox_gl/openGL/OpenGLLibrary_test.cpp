/*
 * Tests how OpenGLLibrary loads lazily. The library is opened only at the first GL call, and each
 * entry point is looked up once at its own first use: first among the library's exports, then
 * through the loader's lookup function. Failures leave things unbound, so later calls try again.
 * The fixture's FakeResolver scripts failures through its missing, dynamicOnly and failOpen
 * settings and records opens and lookups in shared counts. The DlopenGLSymbolResolver tests use
 * the host's real libraries, so they need libGL.so.1, libOpenGL.so.0 and libEGL.so.1 installed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeEntryPoints.h"
#include "terravox_gl/openGL/DlopenGLSymbolResolver.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"
#include "terravox_gl/openGL/OpenGLLibrary.h"

namespace terravox_gl {
namespace {

using terravox_test::fakeGL;
using terravox_test::FakeResolver;

class OpenGLLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeGL() = {}; }

  std::shared_ptr<FakeResolver::Counts> counts = std::make_shared<FakeResolver::Counts>();
  // Kept as its own pointer so tests can ask whether it has loaded.
  std::shared_ptr<OpenGLLibrary> library = std::make_shared<OpenGLLibrary>(std::make_unique<FakeResolver>(counts));
  OpenGLContextDesktop gl{library};
};

TEST_F(OpenGLLibraryTest, NothingIsOpenedOrBoundBeforeTheFirstCall) {
  EXPECT_FALSE(library->loaded());
  EXPECT_EQ(counts->opens, 0);
  EXPECT_TRUE(counts->exportLookups.empty());

  gl.clear(gl.COLOR_BUFFER_BIT);
  EXPECT_TRUE(library->loaded());
  EXPECT_EQ(counts->opens, 1);
  // glClear is found among the exports, so only the export lookup is made.
  EXPECT_EQ(counts->exportLookups, std::vector<std::string>{"glClear"});
  EXPECT_TRUE(counts->procLookups.empty());  // an export needs no loader lookup
  ASSERT_EQ(fakeGL().calls.size(), 1u);
  EXPECT_EQ(fakeGL().calls[0].name, "glClear");
  EXPECT_EQ(fakeGL().calls[0].args, std::vector<std::string>{"16384"});
}

TEST_F(OpenGLLibraryTest, EachEntryPointIsBoundOnceAtItsOwnFirstCall) {
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.clear(gl.DEPTH_BUFFER_BIT);
  gl.enable(gl.BLEND);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.enable(gl.CULL_FACE);
  EXPECT_EQ(counts->opens, 1);
  // Five calls, but one lookup per distinct entry point, in order of first use.
  EXPECT_EQ(counts->exportLookups, (std::vector<std::string>{"glClear", "glEnable"}));
  EXPECT_EQ(fakeGL().calls.size(), 5u);
}

TEST_F(OpenGLLibraryTest, NamesTheLibraryLacksComeFromTheLookupFunction) {
  // glGenerateMipmap is absent from the exports, so after a failed export lookup the loader
  // supplies it, and that pointer is reused afterwards.
  counts->dynamicOnly = {"glGenerateMipmap"};
  gl.generateMipmap(gl.TEXTURE_2D);
  EXPECT_EQ(counts->exportLookups, std::vector<std::string>{"glGenerateMipmap"});
  EXPECT_EQ(counts->procLookups, std::vector<std::string>{"glGenerateMipmap"});
  gl.generateMipmap(gl.TEXTURE_2D);
  EXPECT_EQ(counts->procLookups.size(), 1u);
  EXPECT_EQ(fakeGL().calls.size(), 2u);
}

TEST_F(OpenGLLibraryTest, MissingEntryPointFailsNamingItAndCallsNothing) {
  counts->missing = {"glBlendFuncSeparate"};
  try {
    gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE);
    FAIL() << "a missing entry point must fail";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "failed to find OpenGL function glBlendFuncSeparate");
  }
  EXPECT_TRUE(fakeGL().calls.empty());
  // Still unbound: the next call looks again and fails again rather than calling through null.
  EXPECT_THROW(gl.blendFuncSeparate(0, 0, 0, 0), std::runtime_error);
  EXPECT_EQ(counts->exportLookups.size(), 2u);
  // Other entry points are unaffected.
  gl.flush();
  EXPECT_EQ(fakeGL().calls.size(), 1u);
}

TEST_F(OpenGLLibraryTest, LibraryThatCannotOpenFailsTheFirstCallAndIsTriedAgain) {
  // Opening fails, so the call throws before any lookup and the library stays unloaded.
  counts->failOpen = true;
  EXPECT_THROW(gl.flush(), std::runtime_error);
  EXPECT_FALSE(library->loaded());
  EXPECT_TRUE(counts->exportLookups.empty());
  counts->failOpen = false;
  gl.flush();
  // The retry opens again, for two opens in all, and then succeeds.
  EXPECT_EQ(counts->opens, 2);
  EXPECT_EQ(fakeGL().calls.size(), 1u);
}

TEST(DlopenGLSymbolResolverTest, FailuresNameTheLinuxLibraryAndLookup) {
  // Neither library exists, and the error names only the first name in the list.
  DlopenGLSymbolResolver noLibrary({"libNoSuchGL.so.1", "libNoSuchOpenGL.so.0"}, "libEGL.so.1");
  try {
    noLibrary.openLibrary();
    FAIL() << "opening a missing library must fail";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "failed to load OpenGL library libNoSuchGL.so.1");
  }

  // The GL library opens, but with no loader library the failure is reported as the missing lookup
  // function.
  DlopenGLSymbolResolver noLoader({"libGL.so.1"}, "libNoSuchEGL.so.1");
  try {
    noLoader.openLibrary();
    FAIL() << "a missing lookup function must fail";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "failed to loookup eglGetProcAddress function");
  }
}

TEST(DlopenGLSymbolResolverTest, FallsBackToTheSecondLibraryAndFindsExports) {
  // The first name fails and the second is used. An unknown export yields null rather than
  // throwing, and procAddress finds glClear through the loader.
  DlopenGLSymbolResolver resolver({"libNoSuchGL.so.1", "libOpenGL.so.0"}, "libEGL.so.1");
  resolver.openLibrary();
  EXPECT_NE(resolver.libraryExport("glClear"), nullptr);
  EXPECT_EQ(resolver.libraryExport("glNoSuchFunction"), nullptr);
  EXPECT_NE(resolver.procAddress("glClear"), nullptr);
}

}  // namespace
}  // namespace terravox_gl
