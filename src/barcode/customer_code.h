// SPDX-License-Identifier: MIT
// The code string of the Japan Post customer barcode: 20 code characters built from the
// address data and one check character.
#pragma once

namespace quorvel {

enum class CustomerCodeOutcome {
  accepted,
  tooLong,               // more than 20 characters of address data
  unacceptedCharacter,   // a character outside 0-9, '-', A-Z read before the code was full
};

constexpr int kCustomerCodeCharacters = 20;  // without the check character

// Builds the code string for `address` into `code`: 20 code characters, the check
// character and a terminating zero.  `code` is written only when the outcome is accepted.
// A null address counts as an unaccepted character.
CustomerCodeOutcome customerCodeBuild(const char *address, char (&code)[22]);

// The value of a code character ('0'-'9' 0-9, '-' 10, 'a'-'h' 11-18), -1 for others.
int customerCodeValue(char c);

}  // namespace quorvel
