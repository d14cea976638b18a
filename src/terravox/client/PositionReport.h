#pragma once

#include <string>
#include <vector>

namespace terravox {

// The requests the online mode sends, as the JSON text that goes into the form field "position": the position
// report posted every second while connecting or connected, and the disconnect. Built with a JSON encoder, so a
// name or chat line holding quotes or backslashes arrives as typed. Used by the game page's online step.
struct PositionReport {
  // The one form field of every request.
  static constexpr const char* field = "position";

  std::string name;
  double x = 0;
  double y = 0;
  // The heading in degrees, as the camera holds it (not reduced to 0..360).
  double turn = 0;
  // "wave" once after the player waved, otherwise empty.
  std::string action;
  // Chat lines typed since the previous request, oldest first.
  std::vector<std::string> msg;
  // "who" when the player asked for the list, then "connecting" while connecting.
  std::vector<std::string> commands;

  // {"name", "x", "y", "z", "turn", "action", "msg", "commands"} in that order; numbers as the game prints them
  // ("379.08", "350.0"), z always "0".
  std::string toJson() const;

  // {"name": name, "commands": ["disconnect"]}.
  static std::string disconnectJson(const std::string& name);
};

}  // namespace terravox
