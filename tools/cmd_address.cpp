// SPDX-License-Identifier: MIT
// quorvel address: the customer barcode data of a postal code and an address.
#include <cstdio>
#include <string>
#include <vector>

#include "cmd_address_data.h"
#include "command_line.h"
#include "command_registry.h"

namespace {

// Serves both the option parser and the command registration. The exit statuses it promises are
// those that run passes on, so change them together.
const char kUsage[] =
    "usage: quorvel address POSTAL ADDRESS [--town NAME | --postal-list FILE]\n"
    "\n"
    "Prints the Japan Post customer barcode data of an address: the 7 digits of POSTAL\n"
    "followed by the address number that the postal rules take from the part of ADDRESS\n"
    "after its town area name, at most 20 characters.  That is what 'quorvel code' and\n"
    "'quorvel yubin' encode.  What did not fit, or why there is no data, goes to standard\n"
    "error.\n"
    "\n"
    "ADDRESS is the part after the town area name, unless one of these says where to cut\n"
    "a full address:\n"
    "  --town NAME         the town area name (町域) of the address\n"
    "  --postal-list FILE  Japan Post's postal-code list (KEN_ALL format, code page 932 or\n"
    "                      UTF-8), which gives the town area of POSTAL; a representative\n"
    "                      code, or a 丁目 that the code does not cover, is refused\n"
    "\n"
    "  quorvel address 263-0023 '3丁目1-1 グリーンハイツ101号室'\n"
    "      prints 26300233-1-1-101\n"
    "  quorvel address 2630023 '千葉県千葉市稲毛区緑町3丁目1-1' --town 緑町\n"
    "      prints 26300233-1-1\n"
    "\n"
    "Exit status: 0 when the data is made (also when it was cut), 1 when the address or the\n"
    "list is refused, 2 for a usage error.\n";

// The options fill the request first, then the two operands, and makeAddressData does the rest.
int run(int argc, char **argv) {
  AddressRequest request;
  std::vector<const char *> operands;
  // The option handlers write into request through a reference, so it has to exist before the
  // parsing. The false leaves out --postal and --address, because here these two are operands.
  const int parsed = parseCommandLine("address", kUsage, argc, argv,
                                      addressOptions(request, false), operands);
  // Anything but kContinue is already the exit status of the command.
  if (parsed != kContinue) return parsed;
  if (operands.size() != 2) return usageError("address", "expected POSTAL and ADDRESS");
  request.postal = operands[0];
  request.address = operands[1];
  std::string data;
  // The reason has been printed by then, so only the status is handed on.
  if (const int status = makeAddressData("address", request, data)) return status;
  // Standard output gets the data alone; notes about cut characters go to standard error, so a
  // script can capture this line as it is.
  std::printf("%s\n", data.c_str());
  return 0;
}

// Built during static initialisation, so it must stay an object at namespace scope.
CommandRegistration addressCommand({"address", "print the customer barcode data of an address",
                                    kUsage, run});

}  // namespace
