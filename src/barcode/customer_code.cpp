// SPDX-License-Identifier: MIT
#include "barcode/customer_code.h"

#include <cstring>

namespace quorvel {

int customerCodeValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c == '-') return 10;
  if (c >= 'a' && c <= 'h') return 11 + (c - 'a');
  return -1;
}

CustomerCodeOutcome customerCodeBuild(const char *address, char (&code)[22]) {
  if (!address) return CustomerCodeOutcome::unacceptedCharacter;

  // Counting stops as soon as the address is known to be too long.
  int length = 0;
  while (length <= kCustomerCodeCharacters && address[length] != '\0') ++length;
  if (length > kCustomerCodeCharacters) return CustomerCodeOutcome::tooLong;

  char out[22];
  int i = 0;
  int j = 0;
  while (j < kCustomerCodeCharacters) {
    if (i >= length) {
      out[j++] = 'd';  // CC4 fills the positions the address leaves empty
      continue;
    }
    const char c = address[i];
    if ((c >= '0' && c <= '9') || c == '-') {
      out[j++] = c;
      ++i;
      continue;
    }
    char control;
    char digit;
    if (c >= 'A' && c <= 'J') {
      control = 'a';
      digit = static_cast<char>(c - 0x11);
    } else if (c >= 'K' && c <= 'T') {
      control = 'b';
      digit = static_cast<char>(c - 0x1B);
    } else if (c >= 'U' && c <= 'Z') {
      control = 'c';
      digit = static_cast<char>(c - 0x25);
    } else {
      return CustomerCodeOutcome::unacceptedCharacter;
    }
    out[j++] = control;
    if (j == kCustomerCodeCharacters) break;  // no room left for the letter's digit
    out[j++] = digit;
    ++i;
  }

  int sum = 0;
  for (int k = 0; k < kCustomerCodeCharacters; ++k) sum += customerCodeValue(out[k]);
  const int r = 19 - sum % 19;  // 1 ... 19; the check makes the total a multiple of 19
  char check;
  if (r == 19)
    check = '0';
  else if (r <= 9)
    check = static_cast<char>('0' + r);
  else if (r == 10)
    check = '-';
  else
    check = static_cast<char>('a' + (r - 11));
  out[20] = check;
  out[21] = '\0';
  std::memcpy(code, out, sizeof out);
  return CustomerCodeOutcome::accepted;
}

}  // namespace quorvel
