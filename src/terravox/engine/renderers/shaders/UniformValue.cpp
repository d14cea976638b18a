/*
 * Checks at compile time that Kind's enumerators line up with Data's alternatives, since kind()
 * casts the variant index straight to Kind, and defines the one numeric conversion that reads both
 * integers and doubles.
 */
#include "terravox/engine/renderers/shaders/UniformValue.h"

#include <type_traits>

namespace terravox::engine {

namespace {

// kind() is the variant's index: the two lists must stay in the same order.
template <UniformValue::Kind kind, typename T>
constexpr bool holds = std::is_same_v<std::variant_alternative_t<static_cast<size_t>(kind), UniformValue::Data>, T>;

// Thirteen alternatives match Kind's thirteen enumerators; adding an alternative without a
// matching enumerator and check fails this build.
static_assert(std::variant_size_v<UniformValue::Data> == 13);
static_assert(holds<UniformValue::Kind::Null, std::monostate>);
static_assert(holds<UniformValue::Kind::Bool, bool>);
static_assert(holds<UniformValue::Kind::Int, int64_t>);
static_assert(holds<UniformValue::Kind::Double, double>);
static_assert(holds<UniformValue::Kind::Color, std::shared_ptr<Color>>);
static_assert(holds<UniformValue::Kind::Vector2, std::shared_ptr<Vector2>>);
static_assert(holds<UniformValue::Kind::Vector3, std::shared_ptr<Vector3>>);
static_assert(holds<UniformValue::Kind::Vector4, std::shared_ptr<Vector4>>);
static_assert(holds<UniformValue::Kind::Matrix3, std::shared_ptr<Matrix3>>);
static_assert(holds<UniformValue::Kind::Matrix4, std::shared_ptr<Matrix4>>);
static_assert(holds<UniformValue::Kind::Texture, std::shared_ptr<Texture>>);
static_assert(holds<UniformValue::Kind::List, std::shared_ptr<UniformList>>);
static_assert(holds<UniformValue::Kind::Record, std::shared_ptr<UniformRecord>>);

}  // namespace

// Int 3 gives 3.0 and Double 0.5 gives 0.5; a bool, null or any handle gives 0, so true is not
// read as 1.
double UniformValue::asDouble() const {
  if (const auto* i = std::get_if<int64_t>(&data_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  return 0;
}

}  // namespace terravox::engine
