#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace terravox::engine::webgl_test {

// Writes the sources (file name, text) to `folder` and runs glslangValidator once over all of them (each file is
// checked on its own, as GLSL of its "#version" line); returns its exit status and reports its output as failures.
inline int validateGlsl(const terravox_test::TempFolder& folder,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  std::string command = "glslangValidator";
  for (const auto& [name, source] : files) {
    const std::string path = (folder.path() / name).string();
    std::ofstream(path) << source;
    command += " " + path;
  }
  const std::string logPath = (folder.path() / "validator.log").string();
  command += " > " + logPath + " 2>&1";
  const int status = std::system(command.c_str());
  if (status != 0) {
    std::ifstream log(logPath);
    std::string line;
    while (std::getline(log, line)) ADD_FAILURE() << line;
  }
  return status;
}

}  // namespace terravox::engine::webgl_test
