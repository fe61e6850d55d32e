// A serve-config module as another build of the game would leave it: the same entry points,
// a stamp of its own. The executable must refuse it before calling into it.
extern "C" __attribute__((visibility("default"))) const char* korvantix_serve_build() {
  return "another build";
}

extern "C" __attribute__((visibility("default"))) const void* korvantix_serve_starter() {
  __builtin_trap();  // never reached: a refused module is not entered
}
