// The per-frame update list: order, double registration, and items registered from inside a pass.

#include "terravox/Updateables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"

namespace terravox {
namespace {

using UpdateablesTest = terravox_test::WorldTest;

// Records its calls as "<name> <delta> <elapsed>" and may run something during its update.
class Recorder : public Updateable {
 public:
  Recorder(std::string name, std::vector<std::string>& calls) : name_(std::move(name)), calls_(calls) {}
  void update(double delta, double elapsed) override {
    calls_.push_back(name_ + " " + std::to_string(delta) + " " + std::to_string(elapsed));
    if (during) during();
  }
  std::function<void()> during;

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

TEST_F(UpdateablesTest, ItemsUpdateInOrderAndThoseAddedDuringAPassFromTheNextFrame) {
  std::vector<std::string> calls;
  Updateables::update(0.5, 1.0);
  EXPECT_TRUE(calls.empty());

  auto fire = std::make_shared<Recorder>("fire", calls);
  auto torch = std::make_shared<Recorder>("torch", calls);
  auto late = std::make_shared<Recorder>("late", calls);
  Updateables::add(fire);
  Updateables::add(torch);
  Updateables::add(fire);
  // Several registrations from inside the pass, enough to make the list reallocate under a plain loop.
  fire->during = [&] {
    for (int i = 0; i < 16; ++i) Updateables::add(late);
    fire->during = nullptr;
  };
  Updateables::update(0.016, 2.0);
  EXPECT_EQ(calls, (std::vector<std::string>{"fire 0.016000 2.000000", "torch 0.016000 2.000000",
                                             "fire 0.016000 2.000000"}));
  calls.clear();
  Updateables::update(0.016, 2.016);
  EXPECT_EQ(calls.size(), 3u + 16u);
  EXPECT_THROW(Updateables::add(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace terravox
