/*
 * Opens a shared library from the executable's own folder and returns what its entry function
 * gives. enter_module gets the path, loads the library, compares its build stamp and then calls
 * the entry point; a step that fails on the way ends in null and a message in why.
 */
#include "app/loaded_module.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace kx {

std::string module_beside_executable(const std::string& file) {
  std::error_code ec;
  // The link names the running program whatever the working directory is. With an error code,
  // failure gives "" instead of an exception.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "";
  return (exe.parent_path() / file).string();
}

const void* enter_module(const std::string& file, const std::string& what, const char* stamp_symbol,
                         const char* entry_symbol, std::string& why) {
  const std::string path = module_beside_executable(file);
  if (path.empty()) {
    why = "the executable's folder is not known, so " + what + " cannot be found";
    return nullptr;
  }
  // Kept for the rest of the process: what the module makes lives as long as the engine.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    why = what + " " + path + " cannot be loaded: " + (e ? e : "unknown error");
    return nullptr;
  }
  using Stamp = const char* (*)();
  auto stamp = reinterpret_cast<Stamp>(dlsym(handle, stamp_symbol));
  const char* build = stamp ? stamp() : nullptr;
  // A missing stamp function leaves build null and counts as another build.
  if (!build || std::strcmp(build, kBuildStamp) != 0) {
    why = what + " " + path + " is from another build (" + (build ? build : "no stamp") +
          ", this executable's is " + kBuildStamp + "): build the two together";
    return nullptr;
  }
  using Entry = const void* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, entry_symbol));
  if (!entry) {
    why = what + " " + path + " has no " + entry_symbol;
    return nullptr;
  }
  return entry();
}

}  // namespace kx
