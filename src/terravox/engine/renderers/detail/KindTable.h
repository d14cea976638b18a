#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

namespace terravox::engine::detail {

// Answers what the draw code asks about a node's or a material's concrete kind (is it a mesh, a skinned mesh, a
// standard material ...) once per C++ type: the chain of dynamic_casts costs more than the rest of a cheap draw,
// and a frame meets only a handful of types. `classify` gives the answers for a type the table has not seen.
// Types are told apart by the address of their type_info; should one type have two (a type seen through two
// shared libraries), it merely gets two rows with the same answers.
template <typename Base, typename Kinds>
class KindTable {
 public:
  using Classify = Kinds (*)(const Base&);
  explicit KindTable(Classify classify) : classify_(classify) {}

  Kinds of(const Base& value) {
    const std::type_info* type = &typeid(value);
    // A frame walks runs of one type (a row of meshes), so the previous answer is checked before the rows.
    if (type == lastType_) return lastKinds_;
    const Kinds* found = nullptr;
    for (const auto& [known, kinds] : rows_) {
      if (known == type) {
        found = &kinds;
        break;
      }
    }
    if (found == nullptr) {
      rows_.emplace_back(type, classify_(value));
      found = &rows_.back().second;
    }
    lastType_ = type;
    lastKinds_ = *found;
    return lastKinds_;
  }

 private:
  Classify classify_;
  std::vector<std::pair<const std::type_info*, Kinds>> rows_;
  const std::type_info* lastType_ = nullptr;
  Kinds lastKinds_{};
};

}  // namespace terravox::engine::detail
