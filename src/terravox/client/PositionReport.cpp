#include "terravox/client/PositionReport.h"

#include <nlohmann/json.hpp>

#include "platform/Value.h"

namespace terravox {

namespace {

// Text the player typed may hold bytes that are not UTF-8; they are replaced rather than failing the request.
std::string dump(const nlohmann::ordered_json& json) {
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string PositionReport::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["name"] = name;
  json["x"] = platform::formatDouble(x);
  json["y"] = platform::formatDouble(y);
  json["z"] = "0";
  json["turn"] = platform::formatDouble(turn);
  json["action"] = action;
  json["msg"] = msg;
  json["commands"] = commands;
  return dump(json);
}

std::string PositionReport::disconnectJson(const std::string& name) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["name"] = name;
  json["commands"] = nlohmann::ordered_json::array({"disconnect"});
  return dump(json);
}

}  // namespace terravox
