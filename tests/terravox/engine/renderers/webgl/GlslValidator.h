#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace terravox::engine::webgl_test {

// Whether glslangValidator can be run.
inline bool haveGlslangValidator() { return std::system("command -v glslangValidator > /dev/null") == 0; }

// Checks complete GLSL sources with glslangValidator, which holds them to the language of their #version line
// (Mesa accepts newer GLSL than the project may rely on). Each file is named by its stage suffix (".vert",
// ".frag"); all are checked in one run. Returns the exit status and reports each error line, with the file it
// belongs to, as a failure.
inline int validateGlsl(const std::vector<std::pair<std::string, std::string>>& files) {
  terravox_test::TempFolder folder;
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
    std::string file;
    while (std::getline(log, line)) {
      if (line.rfind(folder.path().string(), 0) == 0) {
        file = line;
      } else if (line.find("ERROR") != std::string::npos) {
        ADD_FAILURE() << file << ": " << line;
      }
    }
  }
  return status;
}

}  // namespace terravox::engine::webgl_test
