// Modules of this build that the executable loads beside itself when it first needs them,
// so that a run which does not need them starts without them and the libraries they bring:
// the window front end (korvantix_window.so, app/window_front.h) and serve-config's HTTP
// side (korvantix_serve.so, app/serve_http.h).
//
// Each module carries this build's stamp (kBuildStamp, made when the build folder was first
// configured) under a symbol of its own, looked up before its entry point: a module left
// from another build would call into the executable with other layouts, so it is refused.
#pragma once
#include <string>

namespace kx {

// This build's stamp (KX_BUILD_STAMP).
#ifdef KX_BUILD_STAMP
inline constexpr const char* kBuildStamp = KX_BUILD_STAMP;
#else
inline constexpr const char* kBuildStamp = "unstamped";
#endif

// The path of `file` in the executable's folder ("" when that folder is not known).
std::string module_beside_executable(const std::string& file);

// Loads the module `file` from beside the executable (kept for the rest of the process),
// checks its stamp (the function `stamp_symbol`, returning the module's kBuildStamp) and
// returns what its entry point `entry_symbol` (a function of no arguments) returns. Null
// when any of that fails, with `why` saying what, naming the module as `what` ("the window
// module").
const void* enter_module(const std::string& file, const std::string& what, const char* stamp_symbol,
                         const char* entry_symbol, std::string& why);

}  // namespace kx
