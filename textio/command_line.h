#pragma once
// The process's arguments after the program name, and the splitting of a command-line string
// into them where the system hands a process one string (Windows).

// Zero-terminated byte strings, in order.
struct ArgumentList {
  int count = 0;
  const char* const* items = nullptr;
};

// Splits a command-line string: runs of bytes 1 to 32 separate arguments, double quotes switch
// quoting (and are dropped), two double quotes in a row are dropped and change nothing. The first
// piece is the program name as typed. The pieces live in one static area until the next call;
// text beyond its room is dropped.
ArgumentList split_command_line(const char* text);
// The pieces after the first (the program name as typed); none when there are none.
ArgumentList without_program_name(ArgumentList pieces);
