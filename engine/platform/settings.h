// Settings: named text values that are set outside the scenes, for one installation or one
// run: where the remote configuration comes from, where push messages go, the ids of
// outside services. Game code reads them by name; a name nobody set reads "".
//
//   std::string host = kx::setting("config_host");   // "" : stay offline
//
// Sources, a later one winning over an earlier one:
//   1. content/settings.json          the built-in defaults, shipped with the game
//   2. <data_dir>/settings.json       this installation's own (optional)
//   3. set_setting()                  this run only: the command line's --set NAME=VALUE,
//                                     scenarios and tests; a new run clears them
// Both files hold one JSON object of text values: {"config_host": "http://127.0.0.1:8080"}.
// A file that is missing is skipped; a broken one (not JSON, not an object, a value that
// is not text) is logged with its path and what is wrong, and skipped as a whole.
//
// Values may be secrets (service ids and keys): nothing here ever logs or prints a value,
// and callers must not either.
#pragma once
#include <string>
#include <string_view>

namespace kx {

std::string setting(std::string_view name);
// For this run; an empty value hides the files' value of that name.
void set_setting(std::string_view name, std::string_view value);
// Drops every run value (Registry::reset_statics does the same).
void clear_run_settings();
// Whether `name` is a valid setting name: letters, digits, '_', '.' and '-', 1 to 64 of them.
bool valid_setting_name(std::string_view name);

}  // namespace kx
