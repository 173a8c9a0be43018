// SPDX-License-Identifier: MIT
// quorvel printers: the printers of the profile's "devices" section and the default one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "command_line.h"
#include "command_registry.h"
#include "quorvel_platform.h"

namespace {

// Reads the printer names from the profile, looks up each one's entry and prints them, with the
// default marked by a case-insensitive comparison. The default name is fetched before the loop
// because every line needs it.
const char kUsage[] =
    "usage: quorvel printers\n"
    "\n"
    "Lists the printers that printing can use (CUPS destinations), one a line as\n"
    "NAME<TAB>ENTRY, the entry being the profile's \"devices\" text for it, and marks\n"
    "the default printer (the profile's \"windows\" \"device\" entry) with '*'.\n"
    "Then prints \"default: NAME\", or \"default: none\".  The profile is read only.\n"
    "Exit status: 0, or 2 for a usage error.\n";

int runPrinters(int argc, char **argv) {
  std::vector<const char *> operands;
  const int parsed = parseCommandLine("printers", kUsage, argc, argv, {}, operands);
  if (parsed != kContinue) return parsed;
  if (!operands.empty()) return usageError("printers", "takes no arguments");
  std::vector<char> list(65536);
  GetProfileStringA("devices", nullptr, "", list.data(), static_cast<DWORD>(list.size()));
  char current[256];
  GetProfileStringA("windows", "device", "", current, 250);
  std::string defaultName = current;
  // The device entry has the printer name before its first comma, so "Office,x,y" gives "Office";
  // without a comma the whole text is kept.
  defaultName = defaultName.substr(0, defaultName.find(','));

  // A null key makes the profile call return all key names, each ended by a zero byte, with an
  // empty string after the last; that empty string ends the loop.
  for (const char *name = list.data(); *name; name += std::strlen(name) + 1) {
    char entry[256];
    GetProfileStringA("devices", name, "", entry, 250);
    bool isDefault = ascii::equalIgnoringCase(name, defaultName);
    std::printf("%c %s\t%s\n", isDefault ? '*' : ' ', name, entry);
  }
  std::printf("default: %s\n", defaultName.empty() ? "none" : defaultName.c_str());
  return 0;
}

CommandRegistration reg({"printers", "list the printers and the default printer", kUsage,
                         runPrinters});

}  // namespace
