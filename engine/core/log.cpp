/*
 * Stores log lines in memory and prints those that reach the current level to stderr. The free
 * functions write to the running engine's log, or to a fallback log when no engine exists. The
 * level limits printing only, so count also sees lines that were never printed.
 */
#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/engine.h"

namespace kx {

namespace {
// Kept lines beyond this are dropped oldest-first; long autopilot runs log a lot.
constexpr size_t kMaxKeptLines = 200000;
Log fallback_log;
const char* level_name(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Off:
      return "off";
  }
  return "?";
}
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
  // Drops 50000 lines at once, so the costly shift of the rest is rare.
  if (lines_.size() >= kMaxKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 4);
  lines_.emplace_back(line);
  if (level >= level_ && level_ != LogLevel::Off)
    std::fprintf(stderr, "[%s] %.*s\n", level_name(level), static_cast<int>(line.size()), line.data());
}

// Counts matching lines, not occurrences; an empty text matches every line.
size_t Log::count(std::string_view text) const {
  size_t n = 0;
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

// The match is exact and case-sensitive; on failure `out` keeps its value.
bool Log::parse_level(std::string_view s, LogLevel& out) {
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off})
    if (s == level_name(l)) {
      out = l;
      return true;
    }
  return false;
}

Log& log() {
  return Engine::exists() ? Engine::get().log() : fallback_log;
}
void log_debug(std::string_view line) {
  log().write(LogLevel::Debug, line);
}
void log_info(std::string_view line) {
  log().write(LogLevel::Info, line);
}
void log_warning(std::string_view line) {
  log().write(LogLevel::Warning, line);
}
void log_error(std::string_view line) {
  log().write(LogLevel::Error, line);
}

}  // namespace kx
