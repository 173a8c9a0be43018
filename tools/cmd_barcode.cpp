// SPDX-License-Identifier: MIT
// quorvel code / yubin / ean13: the barcode functions from the command line.  The work is
// done by yubar00, yubar01 and barcode01; this file only reads the arguments and turns
// the results into messages.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_registry.h"
#include "quorvel.h"

namespace {

const int kMaxAddress = 20;

// A byte as the user would recognise it in a message.
std::string shown(unsigned char c) {
  char text[16];
  if (c >= 0x20 && c < 0x7F)
    std::snprintf(text, sizeof text, "'%c'", c);
  else
    std::snprintf(text, sizeof text, "byte 0x%02X", c);
  return text;
}

// Why an address is refused, found by reading it the way the code string is built: only
// the characters read before the 20 code positions are full are examined.
std::string addressProblem(const char *address) {
  const size_t length = std::strlen(address);
  if (length > static_cast<size_t>(kMaxAddress))
    return "address is too long: " + std::to_string(length) + " characters, at most " +
           std::to_string(kMaxAddress);
  int positions = 0;
  for (size_t i = 0; i < length && positions < kMaxAddress; ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if ((c >= '0' && c <= '9') || c == '-')
      positions += 1;
    else if (c >= 'A' && c <= 'Z')
      positions += 2;  // a control code and a digit
    else
      return "character " + shown(c) + " at position " + std::to_string(i + 1) +
             " is not accepted (use 0-9, '-' and A-Z)";
  }
  return "address is not accepted";
}

int fail(const char *command, const std::string &message, int status = 1) {
  std::fprintf(stderr, "quorvel %s: %s\n", command, message.c_str());
  return status;
}

int runCode(int argc, char **argv) {
  if (argc != 2) return fail("code", "expected one ADDRESS (see 'quorvel code --help')", 2);
  char code[23];
  std::memset(code, ' ', 22);
  code[22] = '\0';
  if (yubar00(argv[1], code)[0] == '\0') return fail("code", addressProblem(argv[1]));
  std::printf("%s\n", code);
  return 0;
}

int runYubin(int argc, char **argv) {
  if (argc != 3) return fail("yubin", "expected ADDRESS and FILE (see 'quorvel yubin --help')", 2);
  const char *address = argv[1];
  const char *file = argv[2];
  const int result = yubar01(address, file);
  if (result == 0) return 0;
  // -1 means a too long address or a file that cannot be written.
  if (result == -2 || std::strlen(address) > static_cast<size_t>(kMaxAddress))
    return fail("yubin", addressProblem(address));
  if (result == -1) return fail("yubin", std::string("cannot write file '") + file + "'");
  return fail("yubin", "no bars for a code character (result " + std::to_string(result) + ")");
}

// A whole decimal number within [low, high].
bool parseNumber(const char *text, int low, int high, int *value) {
  if (!text || !*text) return false;
  errno = 0;
  char *end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  *value = static_cast<int>(n);
  return true;
}

struct NumberOption {
  const char *name;
  int low, high;
  int *value;
};

int runEan13(int argc, char **argv) {
  int moduleWidth = 2, barHeight = 60, guardExtension = 5;
  NumberOption options[] = {{"--module-width", 1, 2, &moduleWidth},
                            {"--bar-height", 1, 128, &barHeight},
                            {"--guard-extension", 0, 64, &guardExtension}};
  const char *positional[2] = {nullptr, nullptr};
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strncmp(arg, "--", 2) != 0) {
      if (count == 2) return fail("ean13", std::string("unexpected argument '") + arg + "'", 2);
      positional[count++] = arg;
      continue;
    }
    NumberOption *option = nullptr;
    const char *text = nullptr;
    for (NumberOption &o : options) {
      const size_t n = std::strlen(o.name);
      if (std::strncmp(arg, o.name, n) != 0) continue;
      if (arg[n] == '=') {
        option = &o;
        text = arg + n + 1;
      } else if (arg[n] == '\0') {
        option = &o;
        text = i + 1 < argc ? argv[++i] : nullptr;
      }
    }
    if (!option) return fail("ean13", std::string("unknown option '") + arg + "'", 2);
    if (!parseNumber(text, option->low, option->high, option->value))
      return fail("ean13", std::string(option->name) + " needs a whole number from " +
                               std::to_string(option->low) + " to " + std::to_string(option->high) +
                               (text ? std::string(", not '") + text + "'" : std::string()));
  }
  if (count != 2) return fail("ean13", "expected DIGITS and FILE (see 'quorvel ean13 --help')", 2);
  const char *digits = positional[0];
  const char *file = positional[1];

  // The library draws anything but a digit as 0; the tool refuses it instead.
  const size_t length = std::strlen(digits);
  for (size_t i = 0; i < length && i < 12; ++i) {
    const unsigned char c = static_cast<unsigned char>(digits[i]);
    if (c < '0' || c > '9')
      return fail("ean13", "character " + shown(c) + " at position " + std::to_string(i + 1) +
                               " is not a digit");
  }
  if (length != 12)
    return fail("ean13", "DIGITS must be the 12 data digits without the check digit, got " +
                             std::to_string(length) + " characters");

  const int check = barcode01(digits, moduleWidth, barHeight, guardExtension, file);
  if (check < 0) return fail("ean13", std::string("cannot write file '") + file + "'");
  std::printf("%d\n", check);
  return 0;
}

const char kCodeUsage[] =
    "usage: quorvel code ADDRESS\n"
    "\n"
    "Prints the 21-character Japan Post customer barcode code string for ADDRESS: the\n"
    "postal code and address number, at most 20 characters of 0-9, '-' and A-Z.  Letters\n"
    "become a control code (a, b, c) and a digit, 'd' fills the unused positions and the\n"
    "last character is the check character.\n"
    "\n"
    "  quorvel code 263-0023        prints 263-0023dddddddddddde\n"
    "\n"
    "Exit status: 0 on success, 1 when the address is refused, 2 for a usage error.\n";

const char kYubinUsage[] =
    "usage: quorvel yubin ADDRESS FILE.bmp\n"
    "\n"
    "Writes the Japan Post customer barcode for ADDRESS (as for 'quorvel code') to FILE.bmp,\n"
    "a monochrome bitmap of 282 x 28 pixels (bars 2 pixels wide at a pitch of 4).\n"
    "\n"
    "  quorvel yubin 2630023-3-1-1 label.bmp\n"
    "\n"
    "Exit status: 0 on success, 1 when the address is refused or the file cannot be\n"
    "written, 2 for a usage error.\n";

const char kEan13Usage[] =
    "usage: quorvel ean13 DIGITS FILE.bmp [--module-width N] [--bar-height N]\n"
    "                                      [--guard-extension N]\n"
    "\n"
    "Writes the EAN-13 (JAN) symbol of the 12 data DIGITS to FILE.bmp, a monochrome bitmap,\n"
    "and prints the check digit that completes the 13-digit number.\n"
    "\n"
    "  --module-width N     pixels per module, 1 or 2 (default 2: 232 pixels wide)\n"
    "  --bar-height N       rows of the bars, 1 to 128 (default 60)\n"
    "  --guard-extension N  rows by which the guard bars reach below the others,\n"
    "                       0 to 64 (default 5)\n"
    "\n"
    "  quorvel ean13 490123456789 jan.bmp          prints 4\n"
    "\n"
    "Exit status: 0 on success, 1 when the digits are refused or the file cannot be\n"
    "written, 2 for a usage error.\n";

CommandRegistration codeCommand({"code", "print the customer barcode code string of an address",
                                 kCodeUsage, runCode});
CommandRegistration yubinCommand({"yubin", "write the customer barcode of an address as a BMP file",
                                  kYubinUsage, runYubin});
CommandRegistration ean13Command({"ean13", "write an EAN-13 barcode as a BMP file, print its check digit",
                                  kEan13Usage, runEan13});

}  // namespace
