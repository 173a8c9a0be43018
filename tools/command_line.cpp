// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// getopt_long's value for the option at index i of the command's list.
constexpr int kFirstOptionValue = 0x100;

// Cuts an argument at its first '=' so that messages name the option alone: "--size=3" gives
// "--size". Without '=', find returns npos and the whole text stays; null gives an empty string.
std::string optionText(const char *argument) {
  std::string text = argument ? argument : "";
  return text.substr(0, text.find('='));
}

}  // namespace

int usageError(const char *command, const std::string &message) {
  std::fprintf(stderr, "quorvel %s: %s\n(see 'quorvel %s --help')\n", command, message.c_str(),
               command);
  return kUsageStatus;
}

// Each option's index travels through getopt_long as kFirstOptionValue + index, so the option at
// index 2 comes back as 0x102 and cannot be mistaken for a character such as 'h' or '?'. Values
// are applied in command-line order and the first problem ends the parse, so the apply calls of
// earlier options have already run by then.
int parseCommandLine(const char *command, const char *usage, int argc, char **argv,
                     const std::vector<CommandOption> &options, std::vector<const char *> &operands) {
  std::vector<option> table;
  for (size_t i = 0; i < options.size(); ++i)
    table.push_back({options[i].name, options[i].takesValue ? required_argument : no_argument,
                     nullptr, kFirstOptionValue + static_cast<int>(i)});
  table.push_back({"help", no_argument, nullptr, 'h'});
  // getopt_long finds the end of the table by this all-zero entry.
  table.push_back({nullptr, 0, nullptr, 0});

  // A leading ':' makes a missing value its own answer; opterr 0 keeps getopt quiet, so
  // that every message has the same form.  optind 0 starts getopt afresh.
  opterr = 0;
  optind = 0;
  for (;;) {
    const int found = getopt_long(argc, argv, ":h", table.data(), nullptr);
    if (found == -1) break;
    if (found == 'h') {
      std::fputs(usage, stdout);
      return 0;
    }
    const bool known = optopt >= kFirstOptionValue &&
                       optopt < kFirstOptionValue + static_cast<int>(options.size());
    if (found == ':') {
      const std::string name = known ? std::string("--") + options[optopt - kFirstOptionValue].name
                                     : optionText(argv[optind - 1]);
      return usageError(command, "option '" + name + "' needs a value");
    }
    if (found == '?') {
      if (known)
        return usageError(command, std::string("option '--") +
                                       options[optopt - kFirstOptionValue].name +
                                       "' takes no value");
      // An unknown short option leaves its character in optopt. For a long one the name is taken
      // from argv below.
      if (optopt > 0 && optopt < 0x100)
        return usageError(command, std::string("unknown option '-") + static_cast<char>(optopt) + "'");
      const std::string given = optionText(argv[optind - 1]);
      // Collects the options that start with what was typed: with "width" and "wide" in the list,
      // "--wid" matches both, and the comma between them marks the ambiguity.
      std::string candidates;
      for (const CommandOption &entry : options)
        if (given.size() > 2 && std::string("--").append(entry.name).rfind(given, 0) == 0)
          candidates += (candidates.empty() ? "--" : ", --") + std::string(entry.name);
      if (candidates.find(',') != std::string::npos)
        return usageError(command, "ambiguous option '" + given + "' (" + candidates + ")");
      return usageError(command, "unknown option '" + given + "'");
    }
    const CommandOption &entry = options[static_cast<size_t>(found - kFirstOptionValue)];
    const std::string problem = entry.apply(entry.takesValue ? optarg : nullptr);
    if (!problem.empty()) return usageError(command, problem);
  }
  for (int i = optind; i < argc; ++i) operands.push_back(argv[i]);
  return kContinue;
}

bool parseInteger(const char *text, long long low, long long high, int base, int &value) {
  if (!text || !*text) return false;
  errno = 0;
  char *end = nullptr;
  // strtoll leaves end at the first character it did not take, so "12x" and text without digits
  // fail the '\0' test, and errno reports overflow. The caller's range must lie within int, as the
  // cast below narrows.
  const long long n = std::strtoll(text, &end, base);
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  value = static_cast<int>(n);
  return true;
}

std::string reasonOf(int savedErrno) {
  if (savedErrno == 0) return "";
  return std::string(": ") + std::strerror(savedErrno);
}
