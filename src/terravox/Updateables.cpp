#include "terravox/Updateables.h"

#include <stdexcept>
#include <utility>

namespace terravox {

namespace {

std::vector<std::shared_ptr<Updateable>>& items() {
  static std::vector<std::shared_ptr<Updateable>> list;
  return list;
}

}  // namespace

void Updateables::add(std::shared_ptr<Updateable> updateable) {
  if (!updateable) throw std::invalid_argument("Updateables.add: no item");
  items().push_back(std::move(updateable));
}

void Updateables::update(double delta, double elapsed) {
  // A snapshot: registering during the pass must not move the list under the loop.
  const auto snapshot = items();
  for (const auto& item : snapshot) item->update(delta, elapsed);
}

const std::vector<std::shared_ptr<Updateable>>& Updateables::updateables() { return items(); }

void Updateables::reset() { items().clear(); }

}  // namespace terravox
