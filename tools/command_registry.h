// SPDX-License-Identifier: MIT
// Subcommands of the quorvel tool register themselves here, one file each.
#pragma once

#include <string>
#include <vector>

struct Command {
  const char *name;
  const char *summary;  // one line for the command list
  const char *usage;    // the full help text of the subcommand
  int (*run)(int argc, char **argv);  // argv[0] is the subcommand's name
};

std::vector<Command> &commandRegistry();

struct CommandRegistration {
  explicit CommandRegistration(const Command &command) { commandRegistry().push_back(command); }
};
