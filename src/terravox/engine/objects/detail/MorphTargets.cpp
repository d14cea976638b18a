/*
 * Resets a node's morph weights and its name-to-number dictionary from the first morph-attribute
 * list of its geometry.
 */
#include "terravox/engine/objects/detail/MorphTargets.h"

#include <map>
#include <string>
#include <vector>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::engine::detail {

void updateMorphTargets(Object3D& node) {
  if (!node.geometry) return;
  const auto& morphAttributes = node.geometry->morphAttributes;
  if (morphAttributes.empty()) return;
  // The first list alone sets how many weights there are and what they are called.
  const std::vector<BufferGeometry::AttributePointer>& targets = morphAttributes.begin()->second;
  std::vector<double> influences;
  std::map<std::string, int> dictionary;
  for (size_t m = 0; m < targets.size(); ++m) {
    influences.push_back(0);
    const BufferGeometry::AttributePointer& target = targets[m];
    const bool named = target && target->name && !target->name->empty();
    // When two targets share a name, the later one overwrites the entry, so the name maps to the
    // last target that has it.
    dictionary[named ? *target->name : std::to_string(m)] = static_cast<int>(m);
  }
  node.morphTargetInfluences = std::move(influences);
  node.morphTargetDictionary = std::move(dictionary);
}

}  // namespace terravox::engine::detail
