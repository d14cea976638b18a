/*
 * Checks how OnlineReply::read turns a reply body into users, messages, the who list, the player
 * position and the player count. The helpers build bodies as text so each test can vary one field:
 * user makes one seven-item entry, and reply wraps entries and messages in the users and msg
 * members that every usable body needs. An empty body yields a reply marked empty. A body that
 * cannot be used at all throws OnlineReplyError. A body with one flawed item keeps the rest and
 * records a line in problems.
 */
#include "terravox/client/OnlineReply.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace terravox {
namespace {

std::string user(const std::string& id, const std::string& name, const std::string& x, const std::string& y,
                 const std::string& action = "") {
  // Items five and six are fixed at "0" and "90.0", which the well-formed test reads as z and
  // heading, so callers vary only id, name, position and action. Every item is sent as a JSON
  // string and nothing is escaped, so arguments must hold no quotes.
  return "[\"" + id + "\",\"" + name + "\",\"" + x + "\",\"" + y + "\",\"0\",\"90.0\",\"" + action + "\"]";
}

std::string reply(const std::string& users, const std::string& messages, const std::string& more = "") {
  // more is pasted in unchanged after the msg member, so it must begin with a comma; reply("", "")
  // gives {"users":[],"msg":[]}.
  return "{\"users\":[" + users + "],\"msg\":[" + messages + "]" + more + "}";
}

std::string repeated(const std::string& text, size_t count) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += text;
  return all;
}

// Collects the ids of the users that survived reading, in their order, so a check can compare them
// in one line.
std::vector<std::string> ids(const OnlineReply& read) {
  std::vector<std::string> all;
  for (const OnlineReply::User& entry : read.users) all.push_back(entry.id);
  return all;
}

TEST(OnlineReplyTest, AWellFormedReplyReadsCompletely) {
  const OnlineReply read = OnlineReply::read(
      R"({"users":[["17","Bob","380.5","300.0","0","90.0","wave"],["18","Cy","12","7","0","-45",""]],)"
      R"("msg":[["-1","Welcome"],["17","hi"]],"who":["Bob","Ada"],"player_pos":[380.0,300.0],"num_players":2})");
  ASSERT_FALSE(read.empty);
  ASSERT_EQ(read.users.size(), 2u);
  EXPECT_EQ(read.users[0].id, "17");
  EXPECT_EQ(read.users[0].name, "Bob");
  EXPECT_EQ(read.users[0].x, 380.5);
  EXPECT_EQ(read.users[0].y, 300.0);
  EXPECT_EQ(read.users[0].heading, 90.0);
  EXPECT_EQ(read.users[0].action, "wave");
  EXPECT_EQ(read.users[1].x, 12.0);
  EXPECT_EQ(read.users[1].heading, -45.0);
  EXPECT_EQ(read.users[1].action, "");
  ASSERT_EQ(read.messages.size(), 2u);
  EXPECT_EQ(read.messages[0].number, -1);
  EXPECT_EQ(read.messages[0].text, "Welcome");
  EXPECT_EQ(read.messages[1].id, "17");
  EXPECT_EQ(read.who, (std::vector<std::string>{"Bob", "Ada"}));
  ASSERT_TRUE(read.playerPos);
  EXPECT_EQ((*read.playerPos)[0], 380.0);
  EXPECT_EQ((*read.playerPos)[1], 300.0);
  EXPECT_EQ(read.numPlayers, 2);
  EXPECT_TRUE(read.problems.empty());
}

TEST(OnlineReplyTest, TheEmptyBodyMeansNothingNew) {
  // An empty body is no error: it marks the reply empty and leaves the optional members unset,
  // unlike the single space in the next test, which throws.
  const OnlineReply read = OnlineReply::read("");
  EXPECT_TRUE(read.empty);
  EXPECT_TRUE(read.users.empty());
  EXPECT_FALSE(read.numPlayers);
}

TEST(OnlineReplyTest, ABodyThatCannotBeUsedAtAllIsAnError) {
  // A usable reply followed by maxBodySize spaces: its length, which exceeds maxBodySize by the
  // reply's own bytes, is the only thing that makes it unusable.
  const std::string tooLong = reply("", "") + std::string(OnlineReply::maxBodySize, ' ');
  // Nested a hundred thousand levels in one member: refused before anything walks the tree.
  const std::string deepList = std::string(100'000, '[') + std::string(100'000, ']');
  const std::string deepObject = repeated("{\"a\":", 100'000) + "1" + std::string(100'000, '}');
  // Besides size and depth, these fail for their shape: text that is no JSON, a top level that is
  // a list or a string, a missing users or msg member, users that is an object, msg that is a
  // string, a reply without its opening brace, and one space.
  const std::vector<std::string> bodies = {"abc",
                                           R"({"users":[)" + deepList + R"(],"msg":[]})",
                                           R"({"users":[],"msg":[["1",)" + deepObject + "]]}",
                                           "[]",
                                           "\"users\"",
                                           R"({"users":[]})",
                                           R"({"msg":[]})",
                                           R"({"users":{},"msg":[]})",
                                           R"({"users":[],"msg":"hi"})",
                                           reply("", "").substr(1),
                                           " ",
                                           tooLong};
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 40));
    EXPECT_THROW(OnlineReply::read(body), OnlineReplyError);
  }
}

// Each row holds one reply with a flaw: the flawed item goes, everything else is used, and a line says what went.
TEST(OnlineReplyTest, AMalformedItemIsDroppedAndTheRestApplied) {
  struct Row {
    const char* what;
    std::string body;
    std::function<void(const OnlineReply&)> check;
  };
  // The one valid user every row keeps, so each check can see that the rest of the reply survived.
  const std::string good = user("20", "Dee", "5.5", "6.5");
  const std::vector<Row> rows = {
      {"x that is no number", reply(user("17", "Bob", "abc", "1") + "," + good, R"(["17","hi"])"),
       [](const OnlineReply& read) {
         // The entry with an unreadable x is dropped from users, yet listsPlayer still finds id
         // 17, so an entry's id counts for presence even when its position does not.
         EXPECT_EQ(ids(read), std::vector<std::string>{"20"});
         // Still online: the avatar stays, and the message still names him.
         EXPECT_TRUE(read.listsPlayer("17"));
         ASSERT_EQ(read.messages.size(), 1u);
       }},
      {"NaN", reply(user("17", "Bob", "NaN", "1") + "," + good, ""),
       [](const OnlineReply& read) {
         EXPECT_EQ(ids(read), std::vector<std::string>{"20"});
         EXPECT_TRUE(read.listsPlayer("17"));
       }},
      {"infinite y", reply(user("17", "Bob", "1", "1e999") + "," + good, ""),
       [](const OnlineReply& read) { EXPECT_EQ(ids(read), std::vector<std::string>{"20"}); }},
      {"short entry", reply(R"(["17","Bob","1","2"],)" + good, ""),
       [](const OnlineReply& read) {
         EXPECT_EQ(ids(read), std::vector<std::string>{"20"});
         EXPECT_TRUE(read.listsPlayer("17"));
       }},
      {"entry that is no list", reply(R"({"id":"17"},)" + good, ""),
       [](const OnlineReply& read) {
         EXPECT_EQ(ids(read), std::vector<std::string>{"20"});
         // An entry that is no list yields no id, so player 17 is not listed at all.
         EXPECT_FALSE(read.listsPlayer("17"));
       }},
      {"second entry of one id", reply(user("20", "Eve", "1", "1") + "," + good, ""),
       [](const OnlineReply& read) {
         // Of two entries with id 20, the first one, Eve, is kept and the later one is dropped.
         ASSERT_EQ(read.users.size(), 1u);
         EXPECT_EQ(read.users[0].name, "Eve");
       }},
      {"message with a text id", reply(good, R"(["x","a"],["-2","b"],["1.5","c"],["7"],[7,"d"],["3",4])"),
       [](const OnlineReply& read) {
         // Of six messages only ["-2","b"] and [7,"d"] survive: a text id, a fractional id, a
         // one-item entry and a text that is a number are each dropped, while the numeric id 7
         // becomes the text "7".
         ASSERT_EQ(read.messages.size(), 2u);
         EXPECT_EQ(read.messages[0].number, -2);
         EXPECT_EQ(read.messages[1].id, "7");
         EXPECT_EQ(read.messages[1].text, "d");
       }},
      {"player_pos outside the map", reply(good, "", R"(,"player_pos":[700.0,10.0],"num_players":3)"),
       [](const OnlineReply& read) {
         // A rejected player_pos leaves the position unset but does not stop num_players or users
         // from being read.
         EXPECT_FALSE(read.playerPos);
         EXPECT_EQ(read.numPlayers, 3);
         EXPECT_EQ(read.users.size(), 1u);
       }},
      {"player_pos below zero", reply(good, "", R"(,"player_pos":[10.0,-0.5])"),
       [](const OnlineReply& read) { EXPECT_FALSE(read.playerPos); }},
      {"player_pos with one number", reply(good, "", R"(,"player_pos":[10.0])"),
       [](const OnlineReply& read) { EXPECT_FALSE(read.playerPos); }},
      {"player_pos NaN text", reply(good, "", R"(,"player_pos":["NaN",10.0])"),
       [](const OnlineReply& read) { EXPECT_FALSE(read.playerPos); }},
      {"num_players not an integer", reply(good, "", R"(,"num_players":"many","who":["Ada",5])"),
       [](const OnlineReply& read) {
         EXPECT_FALSE(read.numPlayers);
         // The who list keeps its text entry and drops the number 5.
         EXPECT_EQ(read.who, std::vector<std::string>{"Ada"});
       }},
      {"who not a list", reply(good, "", R"(,"who":"Ada")"), [](const OnlineReply& read) { EXPECT_FALSE(read.who); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OnlineReply read = OnlineReply::read(row.body);
    row.check(read);
    EXPECT_FALSE(read.problems.empty());
  }
}

TEST(OnlineReplyTest, IntegerAndIntegerTextsAreAccepted) {
  // Numbers are taken where texts are expected and number texts where numbers are: id 17 and
  // heading 90 as JSON numbers, y as "7", z as " 3.5 " with spaces around it, num_players as "4",
  // and none of these adds a problem.
  const OnlineReply read = OnlineReply::read(
      R"({"users":[[17,"Bob",12,"7"," 3.5 ",90,""]],"msg":[[17,"hi"],["-1","notice"]],"num_players":"4"})");
  ASSERT_EQ(read.users.size(), 1u);
  EXPECT_EQ(read.users[0].id, "17");
  EXPECT_EQ(read.users[0].x, 12.0);
  EXPECT_EQ(read.users[0].y, 7.0);
  EXPECT_EQ(read.users[0].z, 3.5);
  EXPECT_EQ(read.messages[0].id, "17");
  EXPECT_EQ(read.numPlayers, 4);
  EXPECT_TRUE(read.problems.empty());
}

TEST(OnlineReplyTest, UsersNamesAndChatAreCapped) {
  std::string users;
  for (int i = 0; i < 40; ++i) {
    if (i > 0) users += ',';
    std::string name = "P";
    name += std::to_string(i);
    users += user(std::to_string(100 + i), name, "1", "1");
  }
  // Forty users with ids 100 to 139; since the last kept id is 131, the first 32 are kept in
  // order, and an entry past the cap is not even listed.
  const OnlineReply many = OnlineReply::read(reply(users, ""));
  ASSERT_EQ(many.users.size(), OnlineReply::maxUsers);
  EXPECT_EQ(many.users.back().id, "131");
  EXPECT_FALSE(many.listsPlayer("132"));

  // Forty one-byte characters, cut to the first 32.
  const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  // Two bytes a character: a cut by bytes would keep 16 characters or split one.
  const std::string wide = repeated("\xC3\xA9", 40);
  const std::string longChat = repeated("\xE2\x82\xAC", 250);
  const OnlineReply capped = OnlineReply::read(
      reply(user("1", name40, "1", "1") + "," + user("2", wide, "1", "1"), "[\"1\",\"" + longChat + "\"]"));
  // Names and chat are cut by characters, not bytes: the two-byte name keeps 32 characters (64
  // bytes) and the three-byte chat keeps 200 of its 250 characters (600 bytes).
  ASSERT_EQ(capped.users.size(), 2u);
  EXPECT_EQ(capped.users[0].name, name40.substr(0, 32));
  EXPECT_EQ(capped.users[1].name, repeated("\xC3\xA9", 32));
  ASSERT_EQ(capped.messages.size(), 1u);
  EXPECT_EQ(capped.messages[0].text, repeated("\xE2\x82\xAC", 200));
}

}  // namespace
}  // namespace terravox
