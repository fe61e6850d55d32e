// The log: the game's diagnostic lines. Lines at or above the level are printed to stderr;
// every line is kept (up to a limit) so that scenarios can count them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
 public:
  void write(LogLevel level, std::string_view line);
  void set_level(LogLevel l) { level_ = l; }
  LogLevel level() const { return level_; }
  // How many kept lines contain `text`.
  size_t count(std::string_view text) const;
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  static bool parse_level(std::string_view s, LogLevel& out);

 private:
  LogLevel level_ = LogLevel::Warning;
  std::vector<std::string> lines_;
};

Log& log();
void log_debug(std::string_view line);
void log_info(std::string_view line);
void log_warning(std::string_view line);
void log_error(std::string_view line);

}  // namespace kx
