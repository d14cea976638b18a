#pragma once

#include <cstdint>
#include <string>

namespace terravox::addons {

// One use of a material inside an object of an OBJ file: the faces from one "usemtl" line (or from the start of
// the object) to the next, as a range of the object's vertices. The OBJ loader turns each into a draw group and
// looks its material up by name. Plain value; the object that lists it owns it.
class ParseStateMaterial {
 public:
  // A copy for a following object: index 0, the same name, library and smoothing, an open range from 0.
  ParseStateMaterial clone() const;

  // Position in the object's material list when it was made (0 for a copy).
  int64_t index = 0;
  // The name as written in the "usemtl" line; "" for the default material.
  std::string name;
  // The last material library named before it, or "".
  std::string mtllib;
  bool smooth = true;
  // First vertex of its faces and the vertex after its last face; end and count are -1 while it is open.
  int64_t groupStart = 0;
  int64_t groupEnd = 0;
  int64_t groupCount = 0;
  // Taken over from the previous object and not closed since.
  bool inherited = false;
};

}  // namespace terravox::addons
