/*
 * Provides one display for the whole test process. The first test_display() call builds a static
 * Xvfb object, whose constructor forks the server and waits on a pipe for its display number, then
 * points DISPLAY at it. An existing DISPLAY is used only when no Xvfb program is found. A failure
 * leaves ok false with the reason in why, and later calls return that same result without another
 * try.
 */
#include "tests/engine/render/display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kx::testing {

namespace {

std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string full = dir + "/" + name;
    // An empty PATH entry is skipped, not taken as the current directory.
    if (!dir.empty() && access(full.c_str(), X_OK) == 0) return full;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

struct Xvfb {
  pid_t pid = -1;
  TestDisplay display;

  Xvfb() {
    // Sound in window tests goes nowhere: no device is needed or wanted.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string exe = find_program("Xvfb");
    if (exe.empty()) {
      const char* d = std::getenv("DISPLAY");
      if (d && *d)
        display = {true, d, ""};
      else
        display.why = "Xvfb is not installed (scripts/setup.sh installs it) and DISPLAY is not set";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      display.why = std::string("pipe: ") + std::strerror(errno);
      return;
    }
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      // Quiet: Xvfb's start-up chatter is not test output.
      if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
      execl(exe.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      // Reached only when execl fails; _exit skips the exit handlers and buffers copied from the
      // parent.
      _exit(127);
    }
    // With this copy open, the read below would never see the end of the pipe if Xvfb died.
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      display.why = std::string("fork: ") + std::strerror(errno);
      return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the newline.
    while (poll(&p, 1, 15000) > 0) {
      char buf[16];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      display.why = "Xvfb did not start within 15 s";
      stop();
      return;
    }
    display = {true, ":" + number, ""};
    setenv("DISPLAY", display.name.c_str(), 1);
    // Keeps window code from choosing a Wayland session over Xvfb.
    unsetenv("WAYLAND_DISPLAY");
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      // Makes a second stop() do nothing, as when the destructor follows a failed start.
      pid = -1;
    }
  }
  ~Xvfb() { stop(); }
};

}  // namespace

const TestDisplay& test_display() {
  static Xvfb server;
  return server.display;
}

}  // namespace kx::testing
