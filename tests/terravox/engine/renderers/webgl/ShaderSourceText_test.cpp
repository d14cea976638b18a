/*
 * Exercises the shader text helpers on plain strings. resolveIncludes expands "#include <name>"
 * lines through a chunk lookup and throws ShaderIncludeError on unknown, cyclic or over-deep
 * includes. unrollLoops copies the body of a marked for loop once per index, and replaceAll
 * substitutes plain text. Chunks come from a local map through stubChunks, so no shader library is
 * involved. Each test walks a table of cases, each under its own SCOPED_TRACE.
 */
#include "terravox/engine/renderers/webgl/detail/ShaderSourceText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace terravox::engine::detail {
namespace {

// Stub chunks: the scanners do not care where chunks come from.
ChunkLookup stubChunks(const std::map<std::string, std::string, std::less<>>& chunks) {
  // Captures the map by reference, so the lookup is valid only while that map lives. Here the map
  // outlives every call. The std::less<> comparator lets find take the string_view directly, and a
  // missing name yields nullptr.
  return [&chunks](std::string_view name) -> const std::string* {
    const auto found = chunks.find(name);
    return found == chunks.end() ? nullptr : &found->second;
  };
}

TEST(ShaderIncludesTest, ExpandsChunksRecursivelyAndKeepsTheTextAround) {
  // "outer" includes "common", which gives the nested case, and "dir/name.x" checks names
  // containing dots and slashes.
  const std::map<std::string, std::string, std::less<>> chunks = {
      {"common", "float common;"},
      {"outer", "outer {\n#include <common>\n}"},
      {"dir/name.x", "dotted"},
  };
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  };
  // The cases pin the directive's shape. Blanks and tabs before # vanish with the line. Any run of
  // blanks may separate include from <, but at least one is required, and text around the
  // directive is kept.
  const Case cases[] = {
      {"one include", "a\n#include <common>\nb", "a\nfloat common;\nb"},
      {"leading blanks and tabs go with the line", "a\n \t #include <common>\nb", "a\nfloat common;\nb"},
      {"several blanks before the name", "#include    <common>", "float common;"},
      {"nested chunk", "#include <outer>", "outer {\nfloat common;\n}"},
      {"the same chunk twice", "#include <common>\n#include <common>", "float common;\nfloat common;"},
      {"dots and slashes in the name", "#include <dir/name.x>", "dotted"},
      {"no blank after include is not an include", "#include<common>", "#include<common>"},
      {"no include", "void main() {}", "void main() {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveIncludes(c.body, stubChunks(chunks)), c.expected);
  }
}

TEST(ShaderIncludesTest, UnknownCyclicAndRunawayIncludesFailClearly) {
  // a and b include each other, and self includes itself after some text. deep0 to deep39 form an
  // acyclic chain of forty includes ending at deep40 ("end"), so only a nesting limit below that
  // depth can stop it.
  std::map<std::string, std::string, std::less<>> chunks = {
      {"a", "#include <b>"}, {"b", "#include <a>"}, {"self", "x\n#include <self>"}};
  for (int i = 0; i < 40; ++i) chunks["deep" + std::to_string(i)] = "#include <deep" + std::to_string(i + 1) + ">";
  chunks["deep40"] = "end";
  struct Case {
    const char* body;
    const char* message;
  };
  // Messages are matched as substrings of what(), so extra context in the message still passes.
  const Case cases[] = {
      {"#include <missing>", "Can not resolve #include <missing>"},
      {"#include <a>", "Cyclic shader include of <a>"},
      {"#include <self>", "Cyclic shader include of <self>"},
      {"#include <deep0>", "Shader includes nested too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      resolveIncludes(c.body, stubChunks(chunks));
      // ADD_FAILURE rather than FAIL, so the loop still runs the remaining cases. An exception of
      // another type escapes the catch and fails the test.
      ADD_FAILURE() << "no error";
    } catch (const ShaderIncludeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// The header is "for ( int i = start; i < end; i ++ )" with optional blanks. Markers, header and
// the brace pair are dropped, and each copy of the body turns "[ i ]" and "[i]" into "[n]" and
// UNROLLED_LOOP_INDEX into n. For example, "for(int i=1;i<3;i++){f(UNROLLED_LOOP_INDEX);}" becomes
// "f(1);f(2);".
TEST(ShaderUnrollTest, CopiesTheBodyPerIndex) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The body runs from the opening brace to the last brace before the end marker, so inner braces
  // stay in the body. An empty body leaves the text unchanged, while an empty range removes the
  // whole construct. Ranges of up to 1024 iterations are copied out; a range of 2147483647, or a
  // bound past int, stays a loop.
  const Case cases[] = {
      {"both bracket forms, 0..3",
       "a\n#pragma unroll_loop_start\nfor ( int i = 0; i < 3; i ++ ) {\n x[ i ] = y[i];\n}\n#pragma unroll_loop_end\nb",
       "a\n\n x[0] = y[0];\n\n x[1] = y[1];\n\n x[2] = y[2];\n\nb"},
      {"loop index name", "#pragma unroll_loop_start for(int i=1;i<3;i++){f(UNROLLED_LOOP_INDEX);} #pragma unroll_loop_end",
       "f(1);f(2);"},
      {"inner braces stay in the body",
       "#pragma unroll_loop_start\nfor ( int i = 0; i < 2; i ++ ) {\nif ( a[ i ] > 0.0 ) { b += a[ i ]; }\n}\n"
       "#pragma unroll_loop_end",
       "\nif ( a[0] > 0.0 ) { b += a[0]; }\n\nif ( a[1] > 0.0 ) { b += a[1]; }\n"},
      {"empty range", "x#pragma unroll_loop_start\nfor ( int i = 2; i < 2; i ++ ) { y[ i ]; }\n#pragma unroll_loop_end!",
       "x!"},
      {"an i that is not an index stays",
       "#pragma unroll_loop_start\nfor ( int i = 0; i < 1; i ++ ) { f(i); }\n#pragma unroll_loop_end", " f(i); "},
      {"two loops", "#pragma unroll_loop_start\nfor ( int i = 0; i < 1; i ++ ) { a[ i ]; }\n#pragma unroll_loop_end\n"
                    "#pragma unroll_loop_start\nfor ( int i = 5; i < 6; i ++ ) { b[ i ]; }\n#pragma unroll_loop_end",
       " a[0]; \n b[5]; "},
      {"a start marker without a loop is left", "#pragma unroll_loop_start\nwhile (true) {}",
       "#pragma unroll_loop_start\nwhile (true) {}"},
      {"an empty body is no loop",
       "#pragma unroll_loop_start for(int i=0;i<2;i++){} #pragma unroll_loop_end",
       "#pragma unroll_loop_start for(int i=0;i<2;i++){} #pragma unroll_loop_end"},
      {"a body may start with its closing brace when another one ends it",
       "#pragma unroll_loop_start for(int i=0;i<2;i++){}x[ i ];} #pragma unroll_loop_end", "}x[0];}x[1];"},
      {"1024 iterations are copied out",
       "#pragma unroll_loop_start for(int i=1;i<1025;i++){;} #pragma unroll_loop_end", std::string(1024, ';')},
      {"a longer loop, or one past the int range, stays a loop",
       "#pragma unroll_loop_start for(int i=0;i<2147483647;i++){x} #pragma unroll_loop_end "
       "#pragma unroll_loop_start for(int i=0;i<99999999999;i++){y} #pragma unroll_loop_end",
       "#pragma unroll_loop_start for(int i=0;i<2147483647;i++){x} #pragma unroll_loop_end "
       "#pragma unroll_loop_start for(int i=0;i<99999999999;i++){y} #pragma unroll_loop_end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unrollLoops(c.text), c.expected);
  }
}

// "NUM_XNUM_X" becoming "1212" shows back-to-back matches are all replaced. "aa" becoming "aaaa"
// shows the scan resumes after the inserted text, so a replacement containing the pattern is not
// rescanned.
TEST(ShaderTextTest, ReplaceAllIsPlainText) {
  std::string text = "NUM_X NUM_XNUM_X aNUM_Xb";
  replaceAll(text, "NUM_X", "12");
  EXPECT_EQ(text, "12 1212 a12b");
  std::string grows = "aa";
  replaceAll(grows, "a", "aa");
  EXPECT_EQ(grows, "aaaa");
}

}  // namespace
}  // namespace terravox::engine::detail
