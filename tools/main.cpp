// SPDX-License-Identifier: MIT
// quorvel: command-line front end over the library's exported functions.
#include <cstdio>
#include <cstring>

#include "command_registry.h"

std::vector<Command> &commandRegistry() {
  static std::vector<Command> commands;
  return commands;
}

static void printOverview(FILE *out) {
  std::fprintf(out, "usage: quorvel COMMAND [ARGUMENTS]\n\ncommands:\n");
  for (const Command &command : commandRegistry())
    std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
  std::fprintf(out, "\n'quorvel COMMAND --help' explains a command.\n");
}

int main(int argc, char **argv) {
  if (argc < 2) {
    printOverview(stderr);
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
      !std::strcmp(argv[1], "help")) {
    printOverview(stdout);
    return 0;
  }
  for (const Command &command : commandRegistry()) {
    if (std::strcmp(argv[1], command.name) != 0) continue;
    for (int i = 2; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
        std::fputs(command.usage, stdout);
        return 0;
      }
    }
    return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "quorvel: unknown command '%s'\n", argv[1]);
  printOverview(stderr);
  return 2;
}
