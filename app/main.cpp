// korvantix: the game's executable (see app/command_line.h).
#include "app/command_line.h"

int main(int argc, char** argv) {
  kx::end_process_after_run();
  return kx::run_command_line(argc, argv);
}
