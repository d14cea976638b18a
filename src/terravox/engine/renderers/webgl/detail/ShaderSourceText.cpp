/*
 * Assembles program source text with hand-written scanners: `resolveIncludes` splices chunks into
 * include directives, recursing through a stack of open chunk names; `unrollLoops` writes marked
 * loops out as copies of their body; `replaceAll` does plain substitution. Both scanners keep a
 * `copied` offset and append the untouched text between matches, so only matched spans change.
 * `unrollLoops` runs each candidate through `takeLoopHeader`, then `findBodyEnd`, then one
 * `unrolledBody` per index. A candidate that fails any step is left in place, and the search moves
 * on one character.
 */
#include "terravox/engine/renderers/webgl/detail/ShaderSourceText.h"

#include <charconv>
#include <vector>

namespace terravox::engine::detail {

namespace {

// Chunks include each other a few levels deep; anything near this is a runaway.
constexpr size_t kMaxIncludeDepth = 32;
// Unrolled loops run over light, shadow and clipping-plane counts. A loop longer than this is left as the GLSL
// loop it is, rather than copied out into a text that could exhaust memory.
constexpr long kMaxUnrolledCopies = 1024;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWord(char c) { return isDigit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isChunkNameChar(char c) { return isWord(c) || c == '.' || c == '/'; }

// An include directive found in a text: where its match starts (leading blanks included) and ends, and the name.
struct IncludeMatch {
  size_t begin = 0;
  size_t end = 0;
  std::string_view name;
};

// The next include at or after `from`, if any.
bool findInclude(std::string_view text, size_t from, IncludeMatch& match) {
  static constexpr std::string_view kDirective = "#include";
  // A rejected candidate resumes the search one character on, so a directive without blanks and
  // `<name>` stays as plain text.
  for (size_t at = text.find(kDirective, from); at != std::string_view::npos; at = text.find(kDirective, at + 1)) {
    size_t cursor = at + kDirective.size();
    const size_t blanksStart = cursor;
    while (cursor < text.size() && text[cursor] == ' ') ++cursor;
    // At least one space must follow the directive: `#include<a>` is rejected.
    if (cursor == blanksStart || cursor >= text.size() || text[cursor] != '<') continue;
    const size_t nameStart = ++cursor;
    while (cursor < text.size() && isChunkNameChar(text[cursor])) ++cursor;
    if (cursor == nameStart || cursor >= text.size() || text[cursor] != '>') continue;
    size_t begin = at;
    while (begin > from && isBlank(text[begin - 1])) --begin;
    match = {begin, cursor + 1, text.substr(nameStart, cursor - nameStart)};
    return true;
  }
  return false;
}

// `open` holds the names of the chunks being expanded, outermost first, and is searched linearly.
std::string resolve(std::string_view text, const ChunkLookup& lookup, std::vector<std::string>& open) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  IncludeMatch match;
  while (findInclude(text, copied, match)) {
    out.append(text.substr(copied, match.begin - copied));
    const std::string name(match.name);
    for (const std::string& outer : open) {
      // For example, if a includes b and b includes a, `open` is [a, b] when a is met again, so
      // this throws.
      if (outer == name) throw ShaderIncludeError("Cyclic shader include of <" + name + ">");
    }
    // With 32 names already open, a 33rd level throws before the lookup is made.
    if (open.size() >= kMaxIncludeDepth) throw ShaderIncludeError("Shader includes nested too deep at <" + name + ">");
    const std::string* chunk = lookup(match.name);
    if (!chunk) throw ShaderIncludeError("Can not resolve #include <" + name + ">");
    // A name stays on `open` only while its chunk expands, so one chunk may be included several
    // times side by side.
    open.push_back(name);
    out += resolve(*chunk, lookup, open);
    open.pop_back();
    // Only the directive itself is replaced; any text after its `>` on the same line is kept.
    copied = match.end;
  }
  out.append(text.substr(copied));
  return out;
}

// Reads `literal` at `cursor`, moving past it.
bool take(std::string_view text, size_t& cursor, std::string_view literal) {
  if (text.substr(cursor, literal.size()) != literal) return false;
  cursor += literal.size();
  return true;
}

size_t skipSpace(std::string_view text, size_t cursor) {
  while (cursor < text.size() && isSpace(text[cursor])) ++cursor;
  return cursor;
}

bool takeNumber(std::string_view text, size_t& cursor, int& value) {
  const size_t start = cursor;
  while (cursor < text.size() && isDigit(text[cursor])) ++cursor;
  if (cursor == start) return false;
  // Digits only, so a sign is rejected. `from_chars` fails on a value too large for int, which
  // also rejects the header.
  return std::from_chars(text.data() + start, text.data() + cursor, value).ec == std::errc();
}

// A loop header after the start pragma: `\s+for\s*(\s*int\s+i\s*=\s*A\s*;\s*i\s*<\s*B\s*;\s*i\s*++\s*)\s*{`.
bool takeLoopHeader(std::string_view text, size_t& cursor, int& start, int& end) {
  size_t c = cursor;
  const size_t beforeFor = c;
  c = skipSpace(text, c);
  if (c == beforeFor || !take(text, c, "for")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "(")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "int")) return false;
  const size_t beforeI = c;
  c = skipSpace(text, c);
  // `int` and `i` need white space between them, and anything after `i` other than blanks and `=`
  // fails, e.g. `int index`.
  if (c == beforeI || !take(text, c, "i")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "=")) return false;
  c = skipSpace(text, c);
  if (!takeNumber(text, c, start)) return false;
  c = skipSpace(text, c);
  if (!take(text, c, ";")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "i")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "<")) return false;
  c = skipSpace(text, c);
  if (!takeNumber(text, c, end)) return false;
  c = skipSpace(text, c);
  if (!take(text, c, ";")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "i")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "++")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, ")")) return false;
  c = skipSpace(text, c);
  if (!take(text, c, "{")) return false;
  cursor = c;
  return true;
}

// The end of a loop body starting at `from`: the first `}` followed by white space and the end pragma, with at
// least one character of body before it. Sets `bodyEnd` to that brace and `after` past the pragma.
bool findBodyEnd(std::string_view text, size_t from, size_t& bodyEnd, size_t& after) {
  static constexpr std::string_view kEnd = "#pragma unroll_loop_end";
  // Starting at `from + 1` keeps at least one body character before the closing brace.
  for (size_t brace = text.find('}', from + 1); brace != std::string_view::npos; brace = text.find('}', brace + 1)) {
    const size_t c = skipSpace(text, brace + 1);
    if (c == brace + 1) continue;
    if (text.substr(c, kEnd.size()) == kEnd) {
      bodyEnd = brace;
      after = c + kEnd.size();
      return true;
    }
  }
  return false;
}

// One copy of the body for index `i`.
std::string unrolledBody(std::string_view body, int i) {
  static constexpr std::string_view kIndexName = "UNROLLED_LOOP_INDEX";
  const std::string index = std::to_string(i);
  std::string out;
  out.reserve(body.size());
  size_t c = 0;
  while (c < body.size()) {
    // Only blanks may surround the `i`: `[ i ]` becomes `[3]` for index 3, while `[i+1]` is copied
    // unchanged.
    if (body[c] == '[') {
      size_t k = c + 1;
      while (k < body.size() && isBlank(body[k])) ++k;
      if (k < body.size() && body[k] == 'i') {
        size_t m = k + 1;
        while (m < body.size() && isBlank(body[m])) ++m;
        if (m < body.size() && body[m] == ']') {
          out += '[';
          out += index;
          out += ']';
          c = m + 1;
          continue;
        }
      }
    } else if (body.substr(c, kIndexName.size()) == kIndexName) {
      out += index;
      c += kIndexName.size();
      continue;
    }
    out += body[c++];
  }
  return out;
}

}  // namespace

std::string resolveIncludes(std::string_view text, const ChunkLookup& lookup) {
  std::vector<std::string> open;
  return resolve(text, lookup, open);
}

std::string unrollLoops(std::string_view text) {
  static constexpr std::string_view kStart = "#pragma unroll_loop_start";
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  size_t search = 0;
  for (size_t at = text.find(kStart, search); at != std::string_view::npos; at = text.find(kStart, search)) {
    size_t cursor = at + kStart.size();
    int start = 0;
    int end = 0;
    size_t bodyEnd = 0;
    size_t after = 0;
    // The difference is taken in long. A=0, B=2000 gives 2000 > 1024, so the marker stays. B <= A
    // passes and yields no copies, which removes the loop from the output.
    if (!takeLoopHeader(text, cursor, start, end) || static_cast<long>(end) - start > kMaxUnrolledCopies ||
        !findBodyEnd(text, cursor, bodyEnd, after)) {
      // The marker itself is copied out later with the text around it.
      search = at + 1;
      continue;
    }
    out.append(text.substr(copied, at - copied));
    const std::string_view body = text.substr(cursor, bodyEnd - cursor);
    // A=0, B=3 gives three copies of the body, with indices 0, 1 and 2.
    for (int i = start; i < end; ++i) out += unrolledBody(body, i);
    copied = search = after;
  }
  out.append(text.substr(copied));
  return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position, so the text is returned unchanged.
  if (from.empty()) return;
  // The search resumes after the inserted `to`, so a `to` containing `from` is not rescanned.
  // Replacing "a" by "aa" in "a" gives "aa" and stops.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace terravox::engine::detail
