// SPDX-License-Identifier: MIT
// The customer barcode data of a row, from its postal code and the part of its address
// after the town area, as the library's address conversion makes it.
#pragma once

#include "pieces.h"

namespace mailing {

BarcodeDataFunction addressConversion();

}  // namespace mailing
