// A window module as another build of the game would leave it: the same entry points, a
// stamp of its own. The executable must refuse it before calling into it.
extern "C" __attribute__((visibility("default"))) const char* korvantix_window_build() {
  return "another build";
}

extern "C" __attribute__((visibility("default"))) const void* korvantix_window_front() {
  __builtin_trap();  // never reached: a refused module is not entered
}
