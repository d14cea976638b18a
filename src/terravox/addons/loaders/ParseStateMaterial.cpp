/*
 * Copies a material use for a following object, keeping name, library and smoothing and reopening
 * its range from vertex 0.
 */
#include "terravox/addons/loaders/ParseStateMaterial.h"

namespace terravox::addons {

ParseStateMaterial ParseStateMaterial::clone() const {
  ParseStateMaterial copy;
  copy.index = 0;
  copy.name = name;
  copy.mtllib = mtllib;
  copy.smooth = smooth;
  copy.groupStart = 0;
  copy.groupEnd = -1;
  copy.groupCount = -1;
  copy.inherited = false;
  return copy;
}

}  // namespace terravox::addons
