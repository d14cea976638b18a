/*
 * Checks LoadingManager's start/end counting and its first-match handler lookup, then the base
 * Loader's defaults and chainable setters.
 */
#include "terravox/engine/loaders/LoadingManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "terravox/engine/loaders/FileLoader.h"
#include "terravox/engine/loaders/Loader.h"

namespace terravox::engine {
namespace {

TEST(LoadingManagerTest, LoadsUntilEveryStartedItemHasEnded) {
  LoadingManager manager;
  EXPECT_FALSE(manager.isLoading);
  manager.itemStart("a");
  manager.itemStart("b");
  // After two starts and one end, loading goes on: total counts starts, loaded counts ends, and
  // isLoading clears only once the two meet.
  manager.itemEnd("a");
  EXPECT_TRUE(manager.isLoading);
  EXPECT_EQ(manager.itemsTotal, 2);
  EXPECT_EQ(manager.itemsLoaded, 1);
  manager.itemEnd("b");
  EXPECT_FALSE(manager.isLoading);
}

TEST(LoadingManagerTest, GetHandlerReturnsTheFirstMatchingLoaderOrNone) {
  LoadingManager manager;
  EXPECT_EQ(manager.getHandler("town.tga"), nullptr);
  auto tgaLoader = std::make_shared<FileLoader>();
  manager.handlers.push_back({[](const std::string& file) { return file.ends_with(".tga"); }, tgaLoader});
  // The catch-all is added second, so town.tga still gets the first matching loader and town.png
  // falls through to the catch-all.
  manager.handlers.push_back({[](const std::string&) { return true; }, std::make_shared<FileLoader>()});
  EXPECT_EQ(manager.getHandler("town.tga"), tgaLoader);
  EXPECT_NE(manager.getHandler("town.png"), tgaLoader);
}

TEST(LoaderBaseTest, StartsWithItsDefaultsAndTheSharedManager) {
  const Loader loader;
  // A loader made without a manager shares the default one.
  EXPECT_EQ(loader.manager, DefaultLoadingManager());
  EXPECT_EQ(loader.crossOrigin, "anonymous");
  EXPECT_FALSE(loader.withCredentials);
  EXPECT_EQ(loader.path, "");
  EXPECT_EQ(loader.resourcePath, "");
  EXPECT_TRUE(loader.requestHeader.empty());
  EXPECT_EQ(loader.responseType, "text");
  EXPECT_FALSE(loader.flipY);

  auto own = std::make_shared<LoadingManager>();
  Loader withOwn(own);
  EXPECT_EQ(withOwn.manager, own);
  // Each setter returns the loader itself, so calls chain on the same object.
  EXPECT_EQ(&withOwn.setPath("assets/models/").setCrossOrigin("use-credentials"), &withOwn);
  EXPECT_EQ(withOwn.path, "assets/models/");
  EXPECT_EQ(withOwn.crossOrigin, "use-credentials");
}

}  // namespace
}  // namespace terravox::engine
