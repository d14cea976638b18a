#pragma once

#include <string>

#include "platform/Future.h"
#include "platform/Value.h"

// The world start's reading of saved values: a read with the default for an absent key, and the tolerant
// conversions that report a value of the wrong kind on the console and give the fallback instead.
namespace kelvara3d::detail::saved {

// The saved value of `key`, or `fallback` when none is saved.
platform::Future<platform::Value> read(std::string key, platform::Value fallback);
// A number, or a text holding nothing but a finite number; anything else is reported and gives `fallback`.
double number(const std::string& key, const platform::Value& value, double fallback);
// A bool; anything else is reported and gives `fallback`.
bool flag(const std::string& key, const platform::Value& value, bool fallback);
// Whether a saved place (world x and y) lies on the island's map, x 0 to 700 and y 0 to 650: the walk slows to a
// stop at its edges, so a place past them (or one that is no number) is none the player could have saved.
bool onTheMap(double x, double y);
// `read` followed by `number` or `flag`.
platform::Future<double> readNumber(std::string key, double fallback);
platform::Future<bool> readFlag(std::string key, bool fallback);

}  // namespace kelvara3d::detail::saved
