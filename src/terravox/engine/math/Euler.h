#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/detail/ChangeHook.h"

namespace terravox::engine {

class Matrix4;
class Quaternion;

// Three rotation angles in radians about x, y and z, applied in a named order ("XYZ" by default; cameras and the
// game's turn, pitch and roll use "YXZ"). Every scene node owns one as its rotation and keeps it in step with its
// quaternion: the setters and fromArray call the change callback once, while setFromRotationMatrix and
// setFromQuaternion write the angles directly and call nothing, so a node's quaternion handler can refresh the
// rotation without feeding the change back.
//
// The callback is a plain function pointer with a context pointer. A copy (clone, copy construction) gets no
// callback; assignment copies angles and order into the receiver, keeps its callback and calls it once.
class Euler {
 public:
  using ChangeCallback = detail::ChangeHook::Function;

  // Positions in orderList, which are the numeric codes of the orders in the array forms.
  enum Order : int { XYZ = 0, YZX = 1, ZXY = 2, XZY = 3, YXZ = 4, ZYX = 5 };
  static constexpr std::array<std::string_view, 6> orderList = {"XYZ", "YZX", "ZXY", "XZY", "YXZ", "ZYX"};

  static constexpr std::string_view type = "Euler";

  Euler() = default;
  Euler(double x, double y, double z, std::string_view order = "XYZ");
  Euler(const Euler& other);
  Euler& operator=(const Euler& other);

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  // Any text is accepted; an order outside orderList makes the conversions print a message.
  const std::string& order() const { return order_; }
  // The order's position in orderList, or -1.
  int orderIndex() const { return orderIndex_; }
  void setX(double value) {
    x_ = value;
    changed();
  }
  void setY(double value) {
    y_ = value;
    changed();
  }
  void setZ(double value) {
    z_ = value;
    changed();
  }
  void setOrder(std::string_view value);

  // Replaces the change callback; null restores the default, which does nothing.
  void onChange(ChangeCallback callback, void* context = nullptr) { changeHook_ = {callback, context}; }

  Euler clone() const { return Euler(*this); }
  // x, y, z = list[0..2]; a fourth entry, truncated toward zero, picks the order from orderList. A list of fewer
  // than three entries throws std::out_of_range; a fourth entry outside 0..5 throws std::out_of_range after the
  // angles were stored and without calling the callback. Otherwise the callback runs once.
  Euler& fromArray(std::span<const double> list);
  // A new list of offset + 4 entries (the integer 0 before offset): x, y, z and the order's index (-1 if unknown).
  std::vector<Number> toArray(size_t offset = 0) const;
  // Writes x, y, z and the order's index at offset; too short throws std::out_of_range.
  std::span<Number> toArray(std::span<Number> array, size_t offset = 0) const;
  std::vector<Number> toJSON() const { return toArray(); }

  // Angles of the rotation part of m for the current order; an unknown order prints a message and keeps the
  // angles. Calls no callback.
  Euler& setFromRotationMatrix(const Matrix4& m);
  // Angles of q for the current order, through its float rotation matrix. Calls no callback.
  Euler& setFromQuaternion(const Quaternion& q);

 private:
  static int indexOfOrder(std::string_view order);
  void changed() const { changeHook_.notify(); }

  double x_ = 0;
  double y_ = 0;
  double z_ = 0;
  std::string order_ = "XYZ";
  int orderIndex_ = XYZ;
  detail::ChangeHook changeHook_;
};

}  // namespace terravox::engine
