// SPDX-License-Identifier: MIT
#include "address_conversion.h"

namespace mailing {

BarcodeDataFunction addressConversion() {
  return [](const std::string &, const std::string &, std::string &, std::string &reason) {
    reason = "this build has no address conversion; give the data in a 'barcode' column";
    return false;
  };
}

}  // namespace mailing
