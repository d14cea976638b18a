#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace terravox_test {

// A private X server (Xvfb) for the tests of real windows, started by the test and stopped after it, so the
// tests need no display of their own. Xvfb picks a free display number and reports it through a pipe.
// When it cannot start, an X server the environment already offers (DISPLAY) is used instead; only when there
// is neither does `reason` say why the tests cannot run.
class XvfbServer {
 public:
  // `screen` as Xvfb's -screen option takes it: width x height x depth.
  explicit XvfbServer(std::string screen = "1024x768x24") : screen_(std::move(screen)) {
    start();
    if (display_.empty()) {
      const char* existing = std::getenv("DISPLAY");
      if (existing != nullptr && *existing != '\0') {
        display_ = existing;
      } else {
        reason_ += ", and DISPLAY is not set";
      }
    }
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
  }

  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool available() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  const std::string& reason() const { return reason_; }

 private:
  void start() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      reason_ = std::string("pipe failed: ") + std::strerror(errno);
      return;
    }
    const int readEnd = pipeEnds[0];
    const int writeEnd = pipeEnds[1];
    fcntl(readEnd, F_SETFD, FD_CLOEXEC);
    const std::string fdText = std::to_string(writeEnd);
    // -noreset: by default an X server resets itself when its last client disconnects and refuses the clients
    // that connect meanwhile, so a test that opens the display just after the previous one closed it would find
    // no X server at random.
    const char* arguments[] = {"Xvfb",          "-displayfd", fdText.c_str(), "-screen",  "0",
                               screen_.c_str(), "-nolisten",  "tcp",          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(writeEnd);
    if (spawned != 0) {
      pid_ = -1;
      reason_ = std::string("Xvfb could not be started (") + std::strerror(spawned) + ")";
      close(readEnd);
      return;
    }
    // Xvfb writes the display number and a newline once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd waiting{readEnd, POLLIN, 0};
      if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[32];
      const ssize_t got = read(readEnd, buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<size_t>(got));
    }
    close(readEnd);
    if (number.find('\n') == std::string::npos) {
      reason_ = "Xvfb did not report a display";
      stop();
      return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string screen_;
  std::string display_;
  std::string reason_;
};

// An xdotool run against the X server of DISPLAY, as a user's input would reach the windows there. It starts at
// once and runs beside the test, which can go on building frames while it acts (a press held for a while); it is
// stopped when dropped unfinished.
class Xdotool {
 public:
  explicit Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~Xdotool() {
    if (pid_ <= 0 || exited_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Xdotool(const Xdotool&) = delete;
  Xdotool& operator=(const Xdotool&) = delete;

  bool started() const { return pid_ > 0; }
  // Whether it has finished (or never started), without waiting.
  bool exited() {
    if (pid_ <= 0 || exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    finish(status);
    return true;
  }
  // Its exit status once it has finished; -1 when it could not be started or did not end by itself.
  int status() const { return status_; }
  // Waits for it to finish; its exit status.
  int wait() {
    if (pid_ > 0 && !exited_) {
      int status = 0;
      if (waitpid(pid_, &status, 0) == pid_) {
        finish(status);
      } else {
        exited_ = true;
      }
    }
    return status_;
  }

 private:
  void finish(int status) {
    exited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
};

// Runs xdotool with `arguments` to its end (see Xdotool); its exit status, or -1 when it could not be started.
inline int xdotool(std::vector<std::string> arguments) {
  return Xdotool(std::move(arguments)).wait();
}

}  // namespace terravox_test
