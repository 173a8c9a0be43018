// SPDX-License-Identifier: MIT
#include "address_conversion.h"

#include "quorvel.h"

namespace mailing {
namespace {

// Why yubardata01u made no data, by its result.
const char *reasonOf(int result) {
  switch (result) {
    case -2: return "the postal code is not 7 digits (with or without one hyphen after the third)";
    case -3: return "the postal code or the address is not valid UTF-8";
    case -4: return "nothing of the address after the town area belongs in the barcode";
    default: return "the address conversion refused the address";
  }
}

}  // namespace

BarcodeDataFunction addressConversion() {
  return [](const std::string &postal, const std::string &address, std::string &data,
            std::string &reason) {
    char buffer[QUORVEL_ADDRESS_DATA_SIZE + 11];
    const int result = yubardata01u(postal.c_str(), address.c_str(), buffer, sizeof buffer);
    if (result < 0) {
      reason = reasonOf(result);
      return false;
    }
    // A positive result counts address characters that did not fit in the barcode's 20
    // positions; the barcode is printed with the rest, as Japan Post's own examples are.
    data = buffer;
    return true;
  };
}

}  // namespace mailing
