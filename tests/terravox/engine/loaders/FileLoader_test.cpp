/*
 * Checks FileLoader against a fixture that provides an asset folder, a local folder and an event
 * loop, and against a loopback HTTP server. While a load of an address is in flight, further calls
 * for it join that load: a joined load() gets a ready null Future and hears only through its
 * callbacks, and the manager counts a single item. Data addresses are decoded by response type and
 * delivered on a later loop turn. Failed reads, addresses outside the allowed folders and HTTP
 * error statuses come back as errors and never reach onLoad. Nothing is cached, so each new load
 * reads again.
 */
#include "terravox/engine/loaders/FileLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LoaderTestSupport.h"
#include "support/LoopbackServer.h"
#include "terravox/engine/loaders/HttpStatusError.h"

namespace terravox::engine {
namespace {

using Response = FileLoader::Response;
using Bytes = std::vector<uint8_t>;

// Rethrows the stored error only to reach its message; an error not derived from std::exception
// passes out of this helper.
std::string messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// root holds the readable tree of files; outside is a folder the loader must refuse to read.
class FileLoaderTest : public terravox_test::LoaderFixture {
 protected:
  FileLoaderTest() {
    root.write("assets/models/town.bin", Bytes{7, 8, 9});
    root.write("assets/models/town.obj", "o town\n");
    root.write("local/notes.txt", "local notes");
    outside.write("secret.txt", "secret");
    // The shared loader reads bytes; a loader made without setResponseType reads text.
    loader.setResponseType("arraybuffer");
  }

  std::shared_ptr<LoadingManager> manager = std::make_shared<LoadingManager>();
  FileLoader loader{manager};
  std::vector<std::string> log;
};

// Two load() calls for one address, made before the loop runs, must give one read with both
// callbacks answered.
TEST_F(FileLoaderTest, TwoLoadsOfOneKeyShareOneReadAndAnswerInOrder) {
  std::vector<Response> responses;
  // Each callback copies its name, because the string passed in is a temporary.
  auto record = [&](const std::string& name) {
    return [&, name](const Response& response) {
      log.push_back(name);
      responses.push_back(response);
    };
  };
  platform::Future<Response> first = loader.load("assets/models/town.bin", record("first"));
  platform::Future<Response> second = loader.load("assets/models/town.bin", record("second"));
  // isWaiting is asked of the class, so the record of in-flight addresses is shared by every
  // loader.
  EXPECT_TRUE(FileLoader::isWaiting("assets/models/town.bin"));
  // The joined call completes at once with nothing; the answer comes through its callback.
  ASSERT_TRUE(second.isReady());
  EXPECT_TRUE(second.get().isNull());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager->itemsTotal, 1);
  EXPECT_TRUE(manager->isLoading);

  settled(first);
  // Callbacks run in the order the calls joined.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(responses.size(), 2u);
  EXPECT_EQ(responses[0].bytes(), (Bytes{7, 8, 9}));
  // One read: both callers hold the very same bytes.
  EXPECT_EQ(responses[0].sharedBytes(), responses[1].sharedBytes());
  EXPECT_EQ(first.get().sharedBytes(), responses[0].sharedBytes());
  EXPECT_EQ(manager->itemsTotal, 1);
  EXPECT_EQ(manager->itemsLoaded, 1);
  EXPECT_FALSE(manager->isLoading);
  EXPECT_FALSE(FileLoader::isWaiting("assets/models/town.bin"));

  // No cache: a later load reads again.
  const Response again = settled(loader.loadAsync("assets/models/town.bin")).get();
  EXPECT_NE(again.sharedBytes(), responses[0].sharedBytes());
  // The second read is a new manager item, so the total grows to 2.
  EXPECT_EQ(manager->itemsTotal, 2);
}

TEST_F(FileLoaderTest, ThePathPrefixesTheUrlAndTextIsTheDefault) {
  FileLoader textLoader(manager);
  // The path is put in front of each address, so "town.obj" reads "assets/models/town.obj".
  textLoader.setPath("assets/models/");
  std::string text;
  settled(textLoader.load("town.obj", [&](const Response& response) { text = response.text(); }));
  EXPECT_EQ(text, "o town\n");
}

// An absolute path inside the fixture's local folder is allowed; "local notes" is 11 bytes.
TEST_F(FileLoaderTest, LocalFilesInsideTheAllowedFoldersAreRead) {
  const std::string path = (root.path() / "local/notes.txt").string();
  EXPECT_EQ(settled(loader.loadAsync(path)).get().bytes().size(), 11u);
  FileLoader textLoader(manager);
  EXPECT_EQ(settled(textLoader.loadAsync(path)).get().text(), "local notes");
}

// A data address is decoded without any read, but the answer still waits for the loop.
TEST_F(FileLoaderTest, ABase64DataAddressDeliversItsBytesOnALaterTurn) {
  Bytes delivered;
  bool called = false;
  platform::Future<Response> result = loader.load("data:application/octet-stream;base64,AAEC", [&](const Response& r) {
    called = true;
    delivered = r.bytes();
  });
  EXPECT_FALSE(called);
  // As with a joined call, the Future is ready at once and null; the bytes come only through the
  // callback.
  EXPECT_TRUE(result.isReady());
  EXPECT_TRUE(result.get().isNull());
  EXPECT_EQ(manager->itemsTotal, 1);
  // The item counts as loading until the loop delivers it.
  EXPECT_TRUE(manager->isLoading);
  loop.runUntilIdle();
  EXPECT_TRUE(called);
  EXPECT_EQ(delivered, (Bytes{0, 1, 2}));
  EXPECT_FALSE(manager->isLoading);
}

TEST_F(FileLoaderTest, DataAddressesAnswerByResponseType) {
  struct Case {
    std::string responseType;
    std::string address;
    std::function<void(const Response&)> check;
  };
  // Text returns the payload exactly as written, even when it is marked base64; the response type
  // matches in any letter case; base64 may use - and _; bytes from a payload not marked base64
  // come back null; and JSON is parsed.
  const std::vector<Case> cases = {
      {"text", "data:text/plain,a%20b;c,d", [](const Response& r) { EXPECT_EQ(r.text(), "a%20b;c,d"); }},
      {"text", "data:text/plain;base64,AAEC", [](const Response& r) { EXPECT_EQ(r.text(), "AAEC"); }},
      {"ArrayBuffer", "data:;base64,_-8=",
       [](const Response& r) {
         EXPECT_EQ(r.bytes(), (Bytes{0xFF, 0xEF}));
       }},
      {"arraybuffer", "data:application/octet-stream,AAEC", [](const Response& r) { EXPECT_TRUE(r.isNull()); }},
      {"json", "data:application/json,{\"a\":[1,2]}",
       [](const Response& r) { EXPECT_EQ(r.json().toJson(), "{\"a\":[1,2]}"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.address);
    FileLoader typed(manager);
    typed.setResponseType(test.responseType);
    bool called = false;
    typed.load(test.address, [&](const Response& response) {
      called = true;
      test.check(response);
    });
    loop.runUntilIdle();
    EXPECT_TRUE(called);
  }
  // Each case, the null one included, counts as loaded.
  EXPECT_EQ(manager->itemsLoaded, static_cast<int>(cases.size()));
}

// These errors are thrown from load() itself, before any item is counted.
TEST_F(FileLoaderTest, BlobAndDocumentDataAddressesThrowTheirMessages) {
  FileLoader typed(manager);
  typed.setResponseType("blob");
  try {
    typed.load("data:image/png;base64,AAEC", nullptr);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), " FileLoader responseType: blob need support .... ");
  }
  typed.setResponseType("document");
  try {
    typed.load("data:text/html,<p>", nullptr);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "FileLoader responseType: document is not support ....  ");
  }
  // A malformed base64 payload throws invalid_argument.
  EXPECT_THROW(loader.load("data:;base64,A*==", nullptr), std::invalid_argument);
  // None of these left an item that never ends.
  EXPECT_FALSE(manager->isLoading);
  EXPECT_EQ(manager->itemsTotal, 0);
  // loadAsync reports the same bad payload as an error in its Future instead of throwing.
  EXPECT_TRUE(settled(loader.loadAsync("data:;base64,A*==")).hasError());
}

// Three callers join a read of a key the bundle lacks, and each must be released by the failure.
TEST_F(FileLoaderTest, AFailedReadReleasesEveryCallerAndTheNextLoadFetchesAfresh) {
  std::vector<std::string> errors;
  auto onError = [&](const std::string& name) {
    return [&, name](std::exception_ptr error) { errors.push_back(name + ": " + messageOf(error)); };
  };
  auto onLoad = [&](const Response&) { log.push_back("loaded"); };
  platform::Future<Response> first = loader.load("assets/models/later.bin", onLoad, nullptr, onError("first"));
  loader.load("assets/models/later.bin", onLoad, nullptr, onError("second"));
  platform::Future<Response> third = loader.loadAsync("assets/models/later.bin");
  settled(first);
  settled(third);
  const std::string message = "AssetBundle: no asset under the key \"assets/models/later.bin\"";
  // Each load() caller's onError gets the message once, in the order the calls joined; onLoad is
  // never called.
  EXPECT_EQ(errors, (std::vector<std::string>{"first: " + message, "second: " + message}));
  EXPECT_TRUE(log.empty());
  EXPECT_THROW(first.get(), std::runtime_error);
  EXPECT_THROW(third.get(), std::runtime_error);
  // The failure clears the waiting record and still ends the single manager item.
  EXPECT_FALSE(FileLoader::isWaiting("assets/models/later.bin"));
  EXPECT_EQ(manager->itemsTotal, 1);
  EXPECT_FALSE(manager->isLoading);

  root.write("assets/models/later.bin", Bytes{1});
  // Once the file exists, a new load reads it: the failure is not remembered.
  EXPECT_EQ(settled(loader.loadAsync("assets/models/later.bin")).get().bytes(), Bytes{1});
}

TEST_F(FileLoaderTest, AddressesThatLeaveTheAllowedFoldersFail) {
  const std::string outsideFile = (outside.path() / "secret.txt").string();
  struct Case {
    std::string address;
    std::string message;
  };
  // Relative keys are resolved inside the asset folder, and .. steps that climb out are refused;
  // absolute paths and a leading ../ are checked against the local folders instead.
  const std::vector<Case> cases = {
      {"assets/../../secret.txt", "AssetBundle: the key \"assets/../../secret.txt\" leaves the asset folder"},
      {"assets/models/../../../secret.txt",
       "AssetBundle: the key \"assets/models/../../../secret.txt\" leaves the asset folder"},
      {outsideFile, "LocalFiles: the path \"" + outsideFile + "\" leaves the allowed folders"},
      {"../secret.txt", "LocalFiles: the path \"../secret.txt\" leaves the allowed folders"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.address);
    platform::Future<Response> result = settled(loader.loadAsync(test.address));
    try {
      result.get();
      ADD_FAILURE() << "read without an error";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), test.message);
    }
  }
  // Refused addresses leave the loader able to read.
  EXPECT_EQ(settled(loader.loadAsync("assets/models/town.bin")).get().bytes(), (Bytes{7, 8, 9}));
}

class FileLoaderHttpTest : public FileLoaderTest {
 protected:
  // Atomic because the server's handlers run on its own threads while the test reads the count.
  std::atomic<int> townRequests = 0;
  terravox_test::LoopbackServer server{[this](httplib::Server& routes) {
    routes.Get("/town.obj", [this](const httplib::Request&, httplib::Response& response) {
      ++townRequests;
      // The body is sent as Latin-1, so a text read must convert it using the declared character
      // set.
      response.set_content("o caf\xE9", "text/plain; charset=iso-8859-1");
    });
    routes.Get("/missing.obj", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
  }};
};

// Two loads of one URL make one request, and both callers get the same converted text.
TEST_F(FileLoaderHttpTest, ConcurrentRequestsShareOneFetchAndTextFollowsTheCharacterSet) {
  FileLoader textLoader(manager);
  std::vector<std::string> texts;
  platform::Future<Response> first =
      textLoader.load(server.url("/town.obj"), [&](const Response& r) { texts.push_back("1 " + r.text()); });
  textLoader.load(server.url("/town.obj"), [&](const Response& r) { texts.push_back("2 " + r.text()); });
  settled(first);
  EXPECT_EQ(texts, (std::vector<std::string>{"1 o caf\xC3\xA9", "2 o caf\xC3\xA9"}));
  EXPECT_EQ(townRequests.load(), 1);
  EXPECT_EQ(manager->itemsTotal, 1);
  EXPECT_FALSE(manager->isLoading);
}

// A 404 becomes an HttpStatusError holding the status, the body and a message naming the URL.
TEST_F(FileLoaderHttpTest, AnErrorStatusGoesToOnErrorAndNeverToOnLoad) {
  const std::string address = server.url("/missing.obj");
  std::vector<std::string> errors;
  auto onError = [&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const HttpStatusError& status) {
      errors.push_back(std::to_string(status.status()) + " " + status.body() + " | " + status.what());
    }
  };
  platform::Future<Response> first = loader.load(
      address, [&](const Response&) { log.push_back("loaded"); }, nullptr, onError);
  loader.load(
      address, [&](const Response&) { log.push_back("loaded"); }, nullptr, onError);
  // A loadAsync call made while the fetch is in flight also ends with the status error.
  platform::Future<Response> asynchronous = loader.loadAsync(address);
  settled(first);
  settled(asynchronous);
  const std::string expected = "404 not here | ENGINE.FileLoader: HTTP status 404 for " + address;
  EXPECT_EQ(errors, (std::vector<std::string>{expected, expected}));
  EXPECT_TRUE(log.empty());
  EXPECT_THROW(first.get(), HttpStatusError);
  EXPECT_THROW(asynchronous.get(), HttpStatusError);
  EXPECT_EQ(manager->itemsTotal, 1);
  // The failed request still counts as one loaded item, so the manager finishes.
  EXPECT_EQ(manager->itemsLoaded, 1);
  // The loader goes on working.
  EXPECT_EQ(settled(loader.loadAsync(server.url("/town.obj"))).get().bytes().size(), 6u);
}

}  // namespace
}  // namespace terravox::engine
