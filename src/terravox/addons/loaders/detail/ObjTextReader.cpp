#include "terravox/addons/loaders/detail/ObjTextReader.h"

#include <array>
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

class Reader {
 public:
  explicit Reader(ParserState& state) : state_(state) {}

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

  static std::string valuesMissing(std::string_view keyword, size_t found, size_t wanted) {
    return "a \"" + std::string(keyword) + "\" line needs " + std::to_string(wanted) + " values, it has " +
           std::to_string(found);
  }

  static void appendReals(ChunkedList<double>& target, const std::string_view* tokens, size_t count,
                          std::string_view keyword) {
    double values[3];
    for (size_t i = 0; i < count; ++i) values[i] = realOf(tokens[i], keyword);
    target.append(values, count);
  }

  // A polygon becomes a fan of triangles around its first corner. Each corner's indices are resolved once, when
  // the polygon has reached its third corner (a face of fewer corners adds nothing and reads no index); the first
  // corner decides whether the triangles read uvs and normals.
  void face(std::string_view line) {
    SpaceSplitter tokens(trim(line.substr(1)));
    std::string_view token;
    Corner waiting[2];
    size_t corners = 0;
    Resolved first, previous;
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

  struct Resolved {
    size_t vertex = 0;
    size_t uv = 0;
    size_t normal = 0;
  };

  static bool given(ParserState::IndexText text) { return text && !text->empty(); }

  static std::string_view required(ParserState::IndexText text, const char* kind) {
    if (!text) {
      throw std::invalid_argument(std::string("a corner lacks the ") + kind +
                                  " index that the first corner of its face has");
    }
    return *text;
  }

  Resolved resolve(const Corner& corner) const {
    Resolved resolved;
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

  ParserState& state_;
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
  Reader reader(state);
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
      reader.line(line);
    } catch (const std::exception& error) {
      throw std::runtime_error("ENGINE.OBJLoader: line " + std::to_string(firstLineOfStatement) + ": " +
                               error.what());
    }
  }
}

}  // namespace terravox::addons::detail
