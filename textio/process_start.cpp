#include "textio/process_start.h"

#include "textio/io_code.h"
#include "textio/line_file.h"
#include "textio/runtime_error.h"

void start_process(int argc, char** argv, RunProcedure run) {
  note_outermost_level(__builtin_frame_address(0), __builtin_return_address(0));
  prepare_process();
  bind_standard_output();
  ArgumentList command_arguments;
  if (const char* line = command_line_string()) {
    // One string, split by the quoting rules; its first piece is the program name as typed.
    command_arguments = without_program_name(split_command_line(line));
  } else if (argc > 1) {
    // The shell has already split the command line; its vector is taken as it stands, so names
    // with spaces or quotes arrive intact.
    command_arguments = {argc - 1, argv + 1};
  }
  take_io_code();
  run(command_arguments);
  halt_with(0);
}
