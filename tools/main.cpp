// SPDX-License-Identifier: MIT
// quorvel: command-line front end over the library's exported functions.
#include <cstdio>
#include <cstring>

#include "command_registry.h"

// Picks the subcommand named by the first argument and runs it, or answers help and version
// requests itself. Commands enter the list through CommandRegistration objects. The list is a
// function-local static, made on first use, so that registrations during static initialization
// find it ready whichever source file comes first. After that, main looks commands up in it by
// name.
std::vector<Command> &commandRegistry() {
  static std::vector<Command> commands;
  return commands;
}

static void printOverview(FILE *out) {
  std::fprintf(out, "usage: quorvel COMMAND [ARGUMENTS]\n"
                    "       quorvel --help | --version\n\ncommands:\n");
  for (const Command &command : commandRegistry())
    std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
  std::fprintf(out, "\n'quorvel COMMAND --help' explains a command.\n"
                    "Exit status: 0 success, 1 refused input or a failure while writing,\n"
                    "drawing or printing, 2 usage error.\n");
}

static const Command *findCommand(const char *name) {
  for (const Command &command : commandRegistry())
    if (std::strcmp(name, command.name) == 0) return &command;
  return nullptr;
}

static bool isHelp(const char *argument) {
  return !std::strcmp(argument, "--help") || !std::strcmp(argument, "-h");
}

int main(int argc, char **argv) {
  if (argc < 2) {
    printOverview(stderr);
    return 2;
  }
  if (isHelp(argv[1]) || !std::strcmp(argv[1], "help")) {
    // "quorvel help COMMAND" is "quorvel COMMAND --help".
    const Command *command = argc > 2 ? findCommand(argv[2]) : nullptr;
    // A missing or unknown COMMAND falls back to the overview, still with status 0.
    if (command)
      std::fputs(command->usage, stdout);
    else
      printOverview(stdout);
    return 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("quorvel %s\n", QUORVEL_VERSION);
    return 0;
  }
  const Command *command = findCommand(argv[1]);
  if (!command) {
    std::fprintf(stderr, "quorvel: unknown command '%s'\n", argv[1]);
    printOverview(stderr);
    return 2;
  }
  // Every command answers --help as its first argument, whatever it parses after it.
  if (argc > 2 && isHelp(argv[2])) {
    std::fputs(command->usage, stdout);
    return 0;
  }
  // Drops the program name, so the command sees its own name as argv[0]: "quorvel NAME a" arrives
  // as argc 2 with NAME and a.
  return command->run(argc - 1, argv + 1);
}
