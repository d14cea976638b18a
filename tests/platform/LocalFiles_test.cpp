/*
 * Tests that LocalFiles reads files only under its allowed root folders. Each test gets a fresh
 * allowed folder holding models/town.obj and a symlink models/link.txt that points at a file in a
 * second folder that is not allowed. The fixture makes the allowed folder the working folder, so
 * relative paths resolve there, and restores the old working folder afterwards. Paths that use
 * "..", follow the link out or name the other folder must throw invalid_argument with a fixed
 * message; a missing file throws runtime_error naming its path.
 */
#include "platform/LocalFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace platform {
namespace {

using terravox_test::TempFolder;

class LocalFilesTest : public ::testing::Test {
 protected:
  LocalFilesTest() {
    allowed.write("models/town.obj", "o town");
    outside.write("secret.txt", "secret");
    // The link lies inside the allowed folder but its target does not, so the check must look at
    // where the path really leads.
    std::filesystem::create_symlink(outside.path() / "secret.txt", allowed.path() / "models" / "link.txt");
    // Saved so the destructor can put the working folder back after the test.
    previousWorkingFolder = std::filesystem::current_path();
    std::filesystem::current_path(allowed.path());
  }
  ~LocalFilesTest() override { std::filesystem::current_path(previousWorkingFolder); }

  TempFolder allowed;
  TempFolder outside;
  std::filesystem::path previousWorkingFolder;
  // Members are built in declaration order before the constructor body runs, so this member sees
  // only the folder path; the files are written afterwards.
  LocalFiles files{{allowed.path()}};
};

TEST_F(LocalFilesTest, ReadsRelativeAndAbsolutePathsInsideTheRoots) {
  EXPECT_EQ(files.loadString("models/town.obj"), "o town");
  EXPECT_EQ(files.loadString((allowed.path() / "models/town.obj").string()), "o town");
  EXPECT_EQ(files.load("./models/town.obj").size(), 6u);
}

TEST_F(LocalFilesTest, PathsOutsideTheRootsAreRefused) {
  const std::string outsideFile = (outside.path() / "secret.txt").string();
  // The second path ends inside the root yet must still be refused, so a ".." step is rejected
  // even when it does not escape.
  const std::vector<std::string> paths = {"../secret.txt", "models/../models/town.obj", outsideFile, "models/link.txt"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    try {
      files.load(path);
      ADD_FAILURE() << "read without an error";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), "LocalFiles: the path \"" + path + "\" leaves the allowed folders");
    }
  }
  // With that folder allowed too, the same file reads.
  const LocalFiles wider({allowed.path(), outside.path()});
  EXPECT_EQ(wider.loadString(outsideFile), "secret");
  // The link's target lies in the second root, so once both roots are allowed the link reads too.
  EXPECT_EQ(wider.loadString("models/link.txt"), "secret");
}

TEST_F(LocalFilesTest, AMissingFileFailsWithItsPath) {
  try {
    files.load("models/missing.obj");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "LocalFiles: no file at \"models/missing.obj\"");
  }
}

TEST_F(LocalFilesTest, TheDefaultRootsIncludeTheWorkingFolder) {
  const auto roots = LocalFiles::defaultRoots();
  EXPECT_NE(std::find(roots.begin(), roots.end(), std::filesystem::current_path()), roots.end());
}

}  // namespace
}  // namespace platform
