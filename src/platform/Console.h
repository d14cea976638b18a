#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The one place every line the system prints goes through: engine warnings, GL binding notes, game logs.
// Lines go to standard output unless a Capture is active, in which case the innermost capture takes them;
// tests use a Capture to read the exact lines a piece of code printed.
class Console {
 public:
  // Prints `line` as one line (a newline is added).
  static void print(const std::string& line);

  // Collects every printed line while it lives. Captures nest; the newest one receives the lines.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines() const;
    // All captured lines joined with '\n' (no trailing newline), handy for substring checks.
    std::string text() const;
    void clear();

   private:
    friend class Console;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    Capture* previous_ = nullptr;
  };
};

}  // namespace platform
