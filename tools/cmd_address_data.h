// SPDX-License-Identifier: MIT
// Customer barcode data from the command line's address options, for 'address', 'code'
// and 'yubin': the library's yubardata functions do the work; this turns their results,
// and what the postal-code list says, into messages.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

struct AddressRequest {
  const char *postal = nullptr;
  const char *address = nullptr;      // part B, or the full address with town or postalList
  const char *town = nullptr;
  const char *postalList = nullptr;
};

// --town NAME and --postal-list FILE; with `postalAndAddress` also --postal P and
// --address A (for the commands whose operand is otherwise the data itself).
std::vector<CommandOption> addressOptions(AddressRequest &request, bool postalAndAddress);

// The data for the request.  Returns 0 with `data` set (after telling on standard error
// what was cut), or the exit status after saying on standard error why there is none.
int makeAddressData(const char *command, const AddressRequest &request, std::string &data);

// Characters (not bytes) of UTF-8 text, for messages.
size_t characterCount(const std::string &utf8);
