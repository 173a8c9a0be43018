// SPDX-License-Identifier: MIT
// Option parsing shared by every subcommand: getopt_long underneath, so that "--opt value",
// "--opt=value", "--" and a missing value behave the same in each command, and every
// command answers --help.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CommandOption {
  const char *name;  // the long name without its dashes
  bool takesValue;
  // Takes the option's value (null for an option without one) and returns what is wrong
  // with it, or an empty string when it is usable.
  std::function<std::string(const char *value)> apply;
};

// The exit status that ends a command now, or kContinue.
constexpr int kContinue = -1;
constexpr int kUsageStatus = 2;

// Parses argv (argv[0] is the subcommand's name).  The operands, in their order, go to
// `operands`.  Returns kContinue when the command should run, 0 after printing `usage` for
// --help, or kUsageStatus after reporting a bad command line on standard error.
int parseCommandLine(const char *command, const char *usage, int argc, char **argv,
                     const std::vector<CommandOption> &options, std::vector<const char *> &operands);

// Reports a bad command line ("quorvel COMMAND: MESSAGE" and where to find help) and
// returns kUsageStatus.
int usageError(const char *command, const std::string &message);

// A whole number in [low, high], decimal (base 10) or with C's prefixes (base 0).
bool parseInteger(const char *text, long long low, long long high, int base, int &value);

// The operating system's reason for the last failure, ": Permission denied", or an empty
// string when there is none.
std::string reasonOf(int savedErrno);
