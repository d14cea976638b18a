#include "terravox/addons/loaders/detail/ObjTextReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "terravox/addons/loaders/detail/TextScan.h"
#include "terravox/engine/extra/console.h"

namespace terravox::addons::detail {

namespace {

// The parts of one face corner "v/vt/vn": an absent part is std::nullopt, a part written empty is "".
struct Corner {
  std::string_view vertex;
  ParserState::IndexText uv;
  ParserState::IndexText normal;
};

Corner cornerOf(std::string_view token) {
  // Scanned by hand: the parts are a few characters long, too short for a library search to pay off.
  size_t slashes[2];
  size_t found = 0;
  for (size_t i = 0; i < token.size() && found < 2; ++i) {
    if (token[i] == '/') slashes[found++] = i;
  }
  Corner corner;
  if (found == 0) {
    corner.vertex = token;
    return corner;
  }
  corner.vertex = token.substr(0, slashes[0]);
  if (found == 1) {
    corner.uv = token.substr(slashes[0] + 1);
    return corner;
  }
  corner.uv = token.substr(slashes[0] + 1, slashes[1] - slashes[0] - 1);
  const std::string_view last = token.substr(slashes[1] + 1);
  corner.normal = last.substr(0, last.find('/'));
  return corner;
}

double realOf(std::string_view token, std::string_view keyword) {
  double value = 0;
  if (!parseReal(token, value)) {
    if (token.empty()) throw std::invalid_argument(std::string("a value of a \"") + std::string(keyword) +
                                                   "\" line is empty");
    throw std::invalid_argument(quoted(token) + " is not a number");
  }
  return value;
}

// The end of an object line's name: the first carriage return, U+2028 or U+2029, else the line's end.
size_t objectLineEnd(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\r') return i;
    if (line[i] == '\xE2' && i + 2 < line.size() && line[i + 1] == '\x80' &&
        (line[i + 2] == '\xA8' || line[i + 2] == '\xA9')) {
      return i;
    }
  }
  return line.size();
}

// The separators of the plain statement forms that the quick paths read; any other white space takes the general
// path, which knows them all.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads the real number at `p` as parseReal reads a whole token, when the number ends at a blank or at `end`;
// moves `p` past it. False for anything else, so that the general path can report it.
bool readReal(const char*& p, const char* end, double& value) {
  const char* start = p;
  if (*start == '+') {
    ++start;
    if (start == end || *start == '+' || *start == '-') return false;
  }
  const char* stop = readRealAt(start, end, value);
  if (stop == nullptr || (stop != end && !isBlank(*stop))) return false;
  p = stop;
  return true;
}

// Reads the whole number at `p` as parseInteger reads a whole token, up to the first character that is no part of
// it; moves `p` past it. The caller checks what follows.
inline bool readInteger(const char*& p, const char* end, int64_t& value) {
  const char* start = p;
  if (start != end && *start == '+') {
    ++start;
    if (start == end || *start == '+' || *start == '-') return false;
  }
  const char* stop = readIntegerAt(start, end, value);
  if (stop == nullptr) return false;
  p = stop;
  return true;
}

// The offset of entry `index` (1 the first, -1 the last) of a list of `available` entries of `size` values, as
// ParserState resolves it; false when the index lies outside.
bool offsetOf(int64_t index, int64_t available, size_t size, size_t& offset) {
  if (index == 0 || index > available || index < -available) return false;
  offset = static_cast<size_t>(index > 0 ? index - 1 : index + available) * size;
  return true;
}

// What an object will hold: the corners of its triangles and the vertex indices of its line and point statements.
struct ExpectedCorners {
  size_t triangle = 0;
  size_t line = 0;
  size_t point = 0;
};

// Pieces of the part of a line separated by blanks and tabs (a carriage return counted as one): the starts of
// pieces, a byte that is no separator after one that is. Eight bytes at a time, as the count runs over every face
// line of the file.
size_t blankSeparatedPieces(const char* p, const char* end) {
  if constexpr (std::endian::native != std::endian::little) {
    size_t pieces = 0;
    bool afterBlank = true;
    for (; p < end; ++p) {
      const bool blank = *p == ' ' || *p == '\t' || *p == '\r';
      pieces += static_cast<size_t>(afterBlank && !blank);
      afterBlank = blank;
    }
    return pieces;
  } else {
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t high = 0x8080808080808080;
    constexpr uint64_t low = 0x7F7F7F7F7F7F7F7F;
    // The high bit of each byte of `word` that equals `c`.
    const auto bytesEqual = [](uint64_t word, char c) {
      const uint64_t t = word ^ (ones * static_cast<unsigned char>(c));
      return ~(((t & low) + low) | t) & high;
    };
    size_t pieces = 0;
    // The high bit of the lowest byte: whether the byte before the word is a separator (the start counts as one).
    uint64_t blankBefore = 0x80;
    while (p < end) {
      uint64_t word = ones * static_cast<unsigned char>(' ');
      if (end - p >= 8) {
        std::memcpy(&word, p, 8);
      } else {
        // The last bytes, the rest of the word left blank.
        for (ptrdiff_t i = 0; i < end - p; ++i) {
          word &= ~(uint64_t{0xFF} << (8 * i));
          word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
      }
      const uint64_t blank = bytesEqual(word, ' ') | bytesEqual(word, '\t') | bytesEqual(word, '\r');
      const uint64_t starts = (~blank & high & ((blank << 8) | blankBefore)) >> 7;
      // One bit at the bottom of each starting byte: the multiplication sums the bytes into the top one.
      pieces += static_cast<size_t>((starts * ones) >> 56);
      blankBefore = blank >> 56;
      p += 8;
    }
    return pieces;
  }
}

// Counts the statements of one object, from `from` up to the next line that starts an object, for the memory the
// object's lists take at once. A line that a backslash continues counts with the statement it continues, so the
// count stays near what the reader makes of the lines; Unicode spaces and the like, which the count does not read
// as the reader does, only make a list grow later.
ExpectedCorners countCorners(std::string_view text, size_t from) {
  ExpectedCorners expected;
  const char* p = text.data() + std::min(from, text.size());
  const char* end = text.data() + text.size();
  char keyword = 0;
  size_t pieces = 0;
  bool continuing = false;
  const auto close = [&] {
    if (keyword == 'f' && pieces > 2) expected.triangle += 3 * (pieces - 2);
    if (keyword == 'l') expected.line += pieces;
    if (keyword == 'p') expected.point += pieces;
  };
  while (p < end) {
    const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = feed == nullptr ? end : feed;
    const char* content = stop;
    if (feed != nullptr && content > p && content[-1] == '\r') --content;
    const bool continues = feed != nullptr && content > p && content[-1] == '\\';
    if (continues) --content;
    if (!continuing) {
      while (p < content && isBlank(*p)) ++p;
      keyword = p < content ? *p : 0;
      if (keyword == 'o' || keyword == 'g') return expected;
      pieces = 0;
      if (p < content) ++p;
    }
    if (keyword == 'f' || keyword == 'l' || keyword == 'p') pieces += blankSeparatedPieces(p, content);
    continuing = continues;
    if (!continuing) close();
    p = stop + 1;
  }
  if (continuing) close();
  return expected;
}

class Reader {
 public:
  Reader(std::string_view text, ParserState& state) : text_(text), state_(state) { expectFrom(0); }

  // Where the statement after the current one starts in the text.
  void setNext(size_t position) { next_ = position; }

  void line(std::string_view line) {
    const char first = line.front();
    switch (first) {
      case 'v':
        vertexData(line);
        return;
      case 'f':
        face(line);
        return;
      case 'l':
        lineStatement(line);
        return;
      case 'p':
        points(line);
        return;
      case 'o':
      case 'g':
        object(line);
        return;
      default:
        break;
    }
    if (line.starts_with("usemtl ")) {
      state_.object->startMaterial(std::string(trim(line.substr(7))), state_.materialLibraries);
    } else if (line.starts_with("mtllib ")) {
      state_.materialLibraries.emplace_back(trim(line.substr(7)));
    } else if (line.starts_with("usemap ")) {
      engine::console::warn(
          "ENGINE.OBJLoader: Rendering identifier \"usemap\" not supported. Textures must be defined in MTL files.");
    } else if (first == 's') {
      smoothing(line);
    } else if (line != "0") {
      engine::console::warn("ENGINE.OBJLoader: Unexpected line: \"" + std::string(line) + "\"");
    }
  }

 private:
  void vertexData(std::string_view line) {
    if (plainVertexData(line)) return;
    SpaceSplitter pieces(line);
    std::array<std::string_view, 7> tokens;
    size_t count = 0;
    std::string_view piece;
    while (count < tokens.size() && pieces.next(piece)) tokens[count++] = piece;
    const std::string_view keyword = tokens[0];
    if (keyword == "v") {
      if (count < 4) throw std::invalid_argument(valuesMissing(keyword, count - 1, 3));
      appendReals(state_.vertices, tokens.data() + 1, 3, keyword);
      if (count >= 7) appendReals(state_.colors, tokens.data() + 4, 3, keyword);
    } else if (keyword == "vn") {
      if (count < 4) throw std::invalid_argument(valuesMissing(keyword, count - 1, 3));
      appendReals(state_.normals, tokens.data() + 1, 3, keyword);
    } else if (keyword == "vt") {
      if (count < 3) throw std::invalid_argument(valuesMissing(keyword, count - 1, 2));
      appendReals(state_.uvs, tokens.data() + 1, 2, keyword);
    }
  }

  // The common forms "v x y z", "v x y z r g b", "vn x y z" and "vt u v ..." read in one walk along the line;
  // false, with nothing stored, for every other form, which the general path then reads or reports.
  bool plainVertexData(std::string_view line) {
    const char* p = line.data();
    const char* end = p + line.size();
    if (line.size() < 2) return false;
    char kind = 'v';
    if (isBlank(p[1])) {
      p += 1;
    } else if (line.size() > 2 && (p[1] == 'n' || p[1] == 't') && isBlank(p[2])) {
      kind = p[1];
      p += 2;
    } else {
      return false;
    }
    const size_t most = kind == 'v' ? 6 : kind == 'n' ? 3 : 2;
    double values[6];
    size_t count = 0;
    while (true) {
      while (p < end && isBlank(*p)) ++p;
      if (p == end) break;
      // A "vt" line's values after the second are not read.
      if (count == most) {
        if (kind == 't') break;
        return false;
      }
      if (!readReal(p, end, values[count])) return false;
      ++count;
    }
    if (kind == 'v') {
      if (count == 3) {
        state_.vertices.append<3>({values[0], values[1], values[2]});
      } else if (count == 6) {
        state_.vertices.append<3>({values[0], values[1], values[2]});
        state_.colors.append<3>({static_cast<float>(values[3]), static_cast<float>(values[4]),
                                 static_cast<float>(values[5])});
      } else {
        return false;
      }
    } else if (kind == 'n') {
      if (count != 3) return false;
      state_.normals.append<3>(
          {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])});
    } else {
      if (count != 2) return false;
      state_.uvs.append<2>({static_cast<float>(values[0]), static_cast<float>(values[1])});
    }
    return true;
  }

  static std::string valuesMissing(std::string_view keyword, size_t found, size_t wanted) {
    return "a \"" + std::string(keyword) + "\" line needs " + std::to_string(wanted) + " values, it has " +
           std::to_string(found);
  }

  template <typename Number>
  static void appendReals(ChunkedList<Number>& target, const std::string_view* tokens, size_t count,
                          std::string_view keyword) {
    Number values[3];
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<Number>(realOf(tokens[i], keyword));
    target.append(values, count);
  }

  // A polygon becomes a fan of triangles around its first corner. Each corner's indices are resolved once, when
  // the polygon has reached its third corner (a face of fewer corners adds nothing and reads no index); the first
  // corner decides whether the triangles read uvs and normals.
  void face(std::string_view line) {
    if (plainFace(line)) return;
    SpaceSplitter tokens(trim(line.substr(1)));
    std::string_view token;
    Corner waiting[2];
    size_t corners = 0;
    Resolved first{}, previous{};
    while (tokens.next(token)) {
      if (token.empty()) continue;
      const Corner corner = cornerOf(token);
      if (corners < 2) {
        waiting[corners++] = corner;
        continue;
      }
      if (corners == 2) {
        withUVs_ = given(waiting[0].uv);
        withNormals_ = given(waiting[0].normal);
        vertexCount_ = state_.vertices.size();
        uvCount_ = state_.uvs.size();
        normalCount_ = state_.normals.size();
        first = resolve(waiting[0]);
        previous = resolve(waiting[1]);
      }
      const Resolved current = resolve(corner);
      triangle(first, previous, current);
      previous = current;
      ++corners;
    }
  }

  // No member initialisers in these two: the quick face path keeps arrays of them on the stack for every face line,
  // and filling those with zeros took a quarter of its time. Each entry is set before it is read.
  struct Resolved {
    size_t vertex;
    size_t uv;
    size_t normal;
  };

  // A corner of the plain form, as read: its indices and whether it has a uv and a normal index.
  struct PlainCorner {
    int64_t vertex;
    int64_t uv;
    int64_t normal;
    bool withUV;
    bool withNormal;
  };

  // Reads one corner "v", "v/vt", "v//vn" or "v/vt/vn" ending at a blank or at `end`; an empty part counts as
  // absent, as the general path takes it.
  static bool readCorner(const char*& p, const char* end, PlainCorner& corner) {
    corner.uv = corner.normal = 0;
    corner.withUV = corner.withNormal = false;
    if (!readInteger(p, end, corner.vertex)) return false;
    if (p != end && *p == '/') {
      ++p;
      if (p != end && *p != '/' && !isBlank(*p)) {
        if (!readInteger(p, end, corner.uv)) return false;
        corner.withUV = true;
      }
      if (p != end && *p == '/') {
        ++p;
        if (p != end && !isBlank(*p)) {
          if (!readInteger(p, end, corner.normal)) return false;
          corner.withNormal = true;
        }
      }
    }
    return p == end || isBlank(*p);
  }

  // A face of up to 16 corners, all of one plain form, separated by blanks and tabs, with every index inside its
  // list: resolved in one walk along the line and added as the general path adds it. False, with nothing added,
  // for every other face, which the general path then reads or reports.
  bool plainFace(std::string_view line) {
    constexpr size_t most = 16;
    PlainCorner read[most];
    size_t corners = 0;
    const char* p = line.data() + 1;
    const char* end = line.data() + line.size();
    while (true) {
      while (p < end && isBlank(*p)) ++p;
      if (p == end) break;
      if (corners == most || !readCorner(p, end, read[corners])) return false;
      if (read[corners].withUV != read[0].withUV || read[corners].withNormal != read[0].withNormal) return false;
      ++corners;
    }
    if (corners < 3) return false;
    withUVs_ = read[0].withUV;
    withNormals_ = read[0].withNormal;
    const auto vertices = static_cast<int64_t>(state_.vertices.size() / 3);
    const auto uvs = static_cast<int64_t>(state_.uvs.size() / 2);
    const auto normals = static_cast<int64_t>(state_.normals.size() / 3);
    Resolved resolved[most];
    for (size_t i = 0; i < corners; ++i) {
      if (!offsetOf(read[i].vertex, vertices, 3, resolved[i].vertex)) return false;
      if (withUVs_ && !offsetOf(read[i].uv, uvs, 2, resolved[i].uv)) return false;
      if (withNormals_ && !offsetOf(read[i].normal, normals, 3, resolved[i].normal)) return false;
    }
    for (size_t i = 2; i < corners; ++i) triangle(resolved[0], resolved[i - 1], resolved[i]);
    return true;
  }

  static bool given(ParserState::IndexText text) { return text && !text->empty(); }

  static std::string_view required(ParserState::IndexText text, const char* kind) {
    if (!text) {
      throw std::invalid_argument(std::string("a corner lacks the ") + kind +
                                  " index that the first corner of its face has");
    }
    return *text;
  }

  Resolved resolve(const Corner& corner) const {
    Resolved resolved{};
    resolved.vertex = state_.parseVertexIndex(corner.vertex, vertexCount_);
    if (withNormals_) resolved.normal = state_.parseNormalIndex(required(corner.normal, "normal"), normalCount_);
    if (withUVs_) resolved.uv = state_.parseUVIndex(required(corner.uv, "uv"), uvCount_);
    return resolved;
  }

  void triangle(const Resolved& a, const Resolved& b, const Resolved& c) {
    const size_t vertices[3] = {a.vertex, b.vertex, c.vertex};
    state_.addVertex(a.vertex, b.vertex, c.vertex);
    state_.addColor(vertices);
    if (withNormals_) {
      state_.addNormal(a.normal, b.normal, c.normal);
    } else {
      state_.addFaceNormal(a.vertex, b.vertex, c.vertex);
    }
    if (withUVs_) {
      state_.addUV(a.uv, b.uv, c.uv);
      state_.object->geometry.hasUVIndices = true;
    } else {
      state_.addDefaultUV();
    }
  }

  void lineStatement(std::string_view line) {
    const std::string_view rest = trim(line.substr(1));
    vertexIndices_.clear();
    uvIndices_.clear();
    CharSplitter pieces(rest, ' ');
    std::string_view piece;
    if (line.find('/') == std::string_view::npos) {
      while (pieces.next(piece)) vertexIndices_.push_back(piece);
    } else {
      while (pieces.next(piece)) {
        CharSplitter parts(piece, '/');
        std::string_view part;
        if (parts.next(part) && !part.empty()) vertexIndices_.push_back(part);
        if (parts.next(part) && !part.empty()) uvIndices_.push_back(part);
      }
    }
    state_.addLineGeometry(vertexIndices_, uvIndices_);
  }

  void points(std::string_view line) {
    vertexIndices_.clear();
    CharSplitter pieces(trim(line.substr(1)), ' ');
    std::string_view piece;
    while (pieces.next(piece)) vertexIndices_.push_back(piece);
    state_.addPointGeometry(vertexIndices_);
  }

  // The name is the line from its second character up to a line terminator, trimmed: "gate_2" names "ate_2".
  void object(std::string_view line) {
    const std::string_view match = line.substr(0, objectLineEnd(line));
    state_.startObject(std::string(trim(match.substr(1))));
    expectFrom(next_);
  }

  // Tells the current object's lists what the statements from `position` to the next object line will add.
  void expectFrom(size_t position) {
    const ExpectedCorners expected = countCorners(text_, position);
    state_.object->geometry.expect(expected.triangle, expected.line, expected.point);
  }

  void smoothing(std::string_view line) {
    CharSplitter pieces(line, ' ');
    std::string_view piece;
    pieces.next(piece);
    bool smooth = true;
    if (pieces.next(piece)) {
      const std::string value = lowerCase(trim(piece));
      smooth = value != "0" && value != "off";
    }
    state_.object->smooth = smooth;
    if (ParseStateMaterial* material = state_.object->currentMaterial()) material->smooth = smooth;
  }

  std::string_view text_;
  ParserState& state_;
  size_t next_ = 0;
  // The current face's settings, fixed by its first corner, and the list lengths its indices resolve against.
  bool withUVs_ = false;
  bool withNormals_ = false;
  size_t vertexCount_ = 0;
  size_t uvCount_ = 0;
  size_t normalCount_ = 0;
  // Reused from statement to statement, so that reading allocates only while they grow.
  std::vector<std::string_view> vertexIndices_;
  std::vector<std::string_view> uvIndices_;
};

}  // namespace

void readObjText(std::string_view text, ParserState& state) {
  Reader reader(text, state);
  // Holds a line that a backslash continues; most lines are read in place, without a copy.
  std::string joined;
  bool joining = false;
  size_t lineNumber = 0;
  size_t firstLineOfStatement = 1;
  size_t position = 0;
  while (position <= text.size()) {
    const size_t feed = text.find('\n', position);
    const size_t stop = feed == std::string_view::npos ? text.size() : feed;
    std::string_view physical = text.substr(position, stop - position);
    position = stop + 1;
    ++lineNumber;
    if (feed != std::string_view::npos && !physical.empty() && physical.back() == '\r') physical.remove_suffix(1);
    if (feed != std::string_view::npos && !physical.empty() && physical.back() == '\\') {
      if (!joining) {
        joined.clear();
        firstLineOfStatement = lineNumber;
        joining = true;
      }
      joined.append(physical.data(), physical.size() - 1);
      continue;
    }
    std::string_view whole = physical;
    if (joining) {
      joined.append(physical);
      whole = joined;
      joining = false;
    } else {
      firstLineOfStatement = lineNumber;
    }
    const std::string_view line = trimStart(whole, true);
    if (line.empty() || line.front() == '#') continue;
    try {
      reader.setNext(position);
      reader.line(line);
    } catch (const std::exception& error) {
      throw std::runtime_error("ENGINE.OBJLoader: line " + std::to_string(firstLineOfStatement) + ": " +
                               error.what());
    }
  }
}

}  // namespace terravox::addons::detail
