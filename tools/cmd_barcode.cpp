// SPDX-License-Identifier: MIT
// quorvel code / yubin / ean13: the barcode functions from the command line.  The work is
// done by yubar00, yubar01 and barcode01; this file only reads the arguments and turns
// the results into messages.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmd_address_data.h"
#include "command_line.h"
#include "command_registry.h"
#include "picture_output.h"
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

int fail(const char *command, const std::string &message, int status = 1) {
  std::fprintf(stderr, "quorvel %s: %s\n", command, message.c_str());
  return status;
}

// The character at `at` of UTF-8 text as the user would recognise it in a message, and
// its length in bytes.
std::string shownCharacter(const std::string &text, size_t at, size_t &length) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  bool whole = length > 1;
  for (size_t k = 1; k < length; ++k)
    whole = whole && (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
  if (!whole) {
    length = 1;
    return shown(c);
  }
  return "'" + text.substr(at, length) + "'";
}

// Why data is refused, found by reading it the way the code string is built: only the
// characters read before the 20 code positions are full are examined.  Lengths and
// positions are in characters.
std::string addressProblem(const std::string &data) {
  const size_t length = characterCount(data);
  const bool written = characterCount(data) != data.size();
  const std::string hint =
      written ? "; for a written address use 'quorvel address' or --postal and --address" : "";
  if (length > static_cast<size_t>(kMaxAddress))
    return "the data is too long: " + std::to_string(length) + " characters, at most " +
           std::to_string(kMaxAddress) + hint;
  int positions = 0;
  size_t character = 0;
  for (size_t i = 0; i < data.size() && positions < kMaxAddress; ++character) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if ((c >= '0' && c <= '9') || c == '-') {
      positions += 1;
    } else if (c >= 'A' && c <= 'Z') {
      positions += 2;  // a control code and a digit
    } else {
      size_t bytes;
      const std::string what = shownCharacter(data, i, bytes);
      return "character " + what + " at position " + std::to_string(character + 1) +
             " is not accepted (use 0-9, '-' and A-Z)" + hint;
    }
    ++i;
  }
  return "the data is not accepted";
}

// Full-width digits, capitals and hyphens as their ASCII forms (１ is 1).
std::string asciiForms(const char *text) {
  std::string out;
  for (const char *p = text; *p;) {
    const unsigned char *u = reinterpret_cast<const unsigned char *>(p);
    if (u[0] == 0xEF && u[1] == 0xBC && ((u[2] >= 0x90 && u[2] <= 0x99) || (u[2] >= 0xA1 && u[2] <= 0xBA) || u[2] == 0x8D)) {
      out += static_cast<char>(u[2] == 0x8D ? '-' : u[2] <= 0x99 ? '0' + (u[2] - 0x90) : 'A' + (u[2] - 0xA1));
      p += 3;
    } else {
      out += *p++;
    }
  }
  return out;
}

// The data with the hyphens that people write after the third postal digit or after the
// seventh taken out (263-0023-3-1-1 and 2630023-3-1-1 are 26300233-1-1): the data has no
// hyphen there, since the address number never starts with one.  Other data is returned
// as it is.
std::string withoutPostalHyphens(const std::string &data) {
  std::string out = data;
  const auto digits = [&out](size_t from, size_t count) {
    return out.size() >= from + count &&
           out.find_first_not_of("0123456789", from) >= from + count;
  };
  if (digits(0, 3) && out.size() > 3 && out[3] == '-' && digits(4, 4)) out.erase(3, 1);
  if (digits(0, 7) && out.size() > 7 && out[7] == '-') out.erase(7, 1);
  return out;
}

// The data that 'code' and 'yubin' encode: the operand, or what --postal and --address
// make of an address.
int dataToEncode(const char *command, const AddressRequest &request, const char *operand,
                 const char *expected, std::string &data) {
  if (request.postal || request.address) {
    if (operand) return usageError(command, "give the data or --postal and --address, not both");
    return makeAddressData(command, request, data);
  }
  if (request.town || request.postalList)
    return usageError(command, "--town and --postal-list go with --postal and --address");
  if (!operand) return usageError(command, expected);
  data = asciiForms(operand);
  if (data.empty())
    return fail(command, "the data is empty: give the postal code's 7 digits and the address "
                         "number, such as 26300233-1-1");
  // The library takes such data as it is; it is still worth a word.
  const std::string corrected = withoutPostalHyphens(data);
  if (corrected != data)
    std::fprintf(stderr,
                 "quorvel %s: note: '%s' has a hyphen %s; the barcode data is the 7 digits "
                 "followed directly by the address number (%s)\n",
                 command, data.c_str(),
                 data[3] == '-' ? "in the postal code" : "between the postal code and the address number",
                 corrected.c_str());
  return 0;
}

const char kCodeUsage[] =
    "usage: quorvel code DATA\n"
    "       quorvel code --postal POSTAL --address ADDRESS [--town NAME | --postal-list FILE]\n"
    "\n"
    "Prints the 21-character Japan Post customer barcode code string for DATA: the postal\n"
    "code's 7 digits and the address number, at most 20 characters of 0-9, '-' and A-Z\n"
    "(full-width forms count as these).  Letters become a control code (a, b, c) and a\n"
    "digit, 'd' fills the unused positions and the last character is the check character.\n"
    "With --postal and --address the data is made from the address first, as\n"
    "'quorvel address' makes it (see there for --town and --postal-list).\n"
    "\n"
    "  quorvel code 26300233-1-1        prints 26300233-1-1ddddddddh\n"
    "  quorvel code --postal 263-0023 --address '3丁目1-1 グリーンハイツ101号室'\n"
    "                                   prints 26300233-1-1-101dddd5\n"
    "\n"
    "Exit status: 0 on success, 1 when the data or address is refused, 2 for a usage error.\n";

const char kYubinUsage[] =
    "usage: quorvel yubin DATA FILE.bmp\n"
    "       quorvel yubin --postal POSTAL --address ADDRESS [--town NAME | --postal-list FILE]\n"
    "                     FILE.bmp\n"
    "\n"
    "Writes the Japan Post customer barcode for DATA (as for 'quorvel code') to FILE.bmp,\n"
    "a monochrome bitmap of 282 x 28 pixels (bars 2 pixels wide at a pitch of 4).  FILE '-'\n"
    "writes the picture to standard output.  With --postal and --address the data is made\n"
    "from the address, as 'quorvel address' makes it.\n"
    "\n"
    "  quorvel yubin 26300233-1-1 label.bmp\n"
    "  quorvel yubin --postal 2630023 --address '3丁目1-1' label.bmp\n"
    "  quorvel yubin -- -2630023 label.bmp     ('--' ends the options)\n"
    "\n"
    "Exit status: 0 on success, 1 when the data or address is refused or the file cannot be\n"
    "written, 2 for a usage error.\n";

const char kEan13Usage[] =
    "usage: quorvel ean13 DIGITS FILE.bmp [--module-width N] [--bar-height N]\n"
    "                                      [--guard-extension N]\n"
    "\n"
    "Writes the EAN-13 (JAN) symbol of the 12 data DIGITS to FILE.bmp, a monochrome bitmap,\n"
    "and prints the check digit that completes the 13-digit number.  FILE '-' writes the\n"
    "picture to standard output, and the check digit then goes to standard error.\n"
    "Options may come anywhere, as --option N or --option=N.\n"
    "\n"
    "  --module-width N     pixels per module, 1 or 2 (default 2: 232 pixels wide)\n"
    "  --bar-height N       rows of the bars, 1 to 128 (default 60)\n"
    "  --guard-extension N  rows by which the guard bars reach below the others,\n"
    "                       0 to 64 (default 5)\n"
    "\n"
    "  quorvel ean13 490123456789 jan.bmp          prints 4\n"
    "\n"
    "Exit status: 0 on success, 1 when the digits are refused or the file cannot be\n"
    "written, 2 for a usage error (including an option value out of range).\n";

int cannotWrite(const char *command, const PictureOutput &out, int savedErrno) {
  // The library writes pictures into regular files only; a device, FIFO or folder at the
  // name is refused before it is opened for writing, which the system would call EINVAL.
  struct stat info;
  const bool notRegular = !out.toStandardOutput() && stat(out.path(), &info) == 0 &&
                          !S_ISREG(info.st_mode);
  return fail(command, "cannot write " + std::string(out.toStandardOutput() ? "to " : "file ") +
                           out.shownName() +
                           (notRegular ? std::string(": not a regular file") : reasonOf(savedErrno)));
}

int runCode(int argc, char **argv) {
  AddressRequest request;
  std::vector<const char *> operands;
  const int parsed = parseCommandLine("code", kCodeUsage, argc, argv,
                                      addressOptions(request, true), operands);
  if (parsed != kContinue) return parsed;
  const char *expected = "expected DATA, or --postal and --address";
  if (operands.size() > 1) return usageError("code", expected);
  std::string data;
  if (const int status =
          dataToEncode("code", request, operands.empty() ? nullptr : operands[0], expected, data))
    return status;
  char code[23];
  std::memset(code, ' ', 22);
  code[22] = '\0';
  if (yubar00(data.c_str(), code)[0] == '\0') return fail("code", addressProblem(data));
  std::printf("%s\n", code);
  return 0;
}

int runYubin(int argc, char **argv) {
  AddressRequest request;
  std::vector<const char *> operands;
  const int parsed = parseCommandLine("yubin", kYubinUsage, argc, argv,
                                      addressOptions(request, true), operands);
  if (parsed != kContinue) return parsed;
  const char *expected = "expected DATA and FILE, or --postal, --address and FILE";
  if (operands.empty() || operands.size() > 2) return usageError("yubin", expected);
  std::string data;
  if (const int status = dataToEncode("yubin", request,
                                      operands.size() == 2 ? operands[0] : nullptr, expected, data))
    return status;
  PictureOutput out(operands.back());
  if (!out.ready()) return cannotWrite("yubin", out, out.errorNumber());
  errno = 0;
  const int result = yubar01(data.c_str(), out.path());
  const int savedErrno = errno;
  if (result == 0) return out.deliver() ? 0 : cannotWrite("yubin", out, out.errorNumber());
  // -1 means a too long address or a file that cannot be written.
  if (result == -2 || characterCount(data) > static_cast<size_t>(kMaxAddress) ||
      data.size() > static_cast<size_t>(kMaxAddress))
    return fail("yubin", addressProblem(data));
  if (result == -1) return cannotWrite("yubin", out, savedErrno);
  return fail("yubin", "no bars for a code character (result " + std::to_string(result) + ")");
}

// An option that takes a whole number within [low, high].
CommandOption numberOption(const char *name, int low, int high, int *value) {
  return {name, true, [=](const char *text) -> std::string {
            if (parseInteger(text, low, high, 10, *value)) return "";
            return std::string("--") + name + " needs a whole number from " + std::to_string(low) +
                   " to " + std::to_string(high) + ", not '" + text + "'";
          }};
}

int runEan13(int argc, char **argv) {
  int moduleWidth = 2, barHeight = 60, guardExtension = 5;
  std::vector<const char *> operands;
  const int parsed = parseCommandLine("ean13", kEan13Usage, argc, argv,
                                      {numberOption("module-width", 1, 2, &moduleWidth),
                                       numberOption("bar-height", 1, 128, &barHeight),
                                       numberOption("guard-extension", 0, 64, &guardExtension)},
                                      operands);
  if (parsed != kContinue) return parsed;
  if (operands.size() != 2) return usageError("ean13", "expected DIGITS and FILE");
  const char *digits = operands[0];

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

  PictureOutput out(operands[1]);
  if (!out.ready()) return cannotWrite("ean13", out, out.errorNumber());
  errno = 0;
  const int check = barcode01(digits, moduleWidth, barHeight, guardExtension, out.path());
  const int savedErrno = errno;
  if (check < 0) return cannotWrite("ean13", out, savedErrno);
  if (!out.deliver()) return cannotWrite("ean13", out, out.errorNumber());
  // With the picture on standard output, the check digit goes to standard error.
  std::fprintf(out.toStandardOutput() ? stderr : stdout, "%d\n", check);
  return 0;
}

CommandRegistration codeCommand({"code", "print the customer barcode code string of an address",
                                 kCodeUsage, runCode});
CommandRegistration yubinCommand({"yubin", "write the customer barcode of an address as a BMP file",
                                  kYubinUsage, runYubin});
CommandRegistration ean13Command({"ean13", "write an EAN-13 barcode as a BMP file, print its check digit",
                                  kEan13Usage, runEan13});

}  // namespace
