// SPDX-License-Identifier: MIT
// Splitting a full address after its town area name, as the caller knows it from its
// postal data, and the data from what follows.
#pragma once

#include "barcode/address_number.h"

namespace quorvel {

// Town names longer than this are not looked for (the longest real ones are far shorter).
constexpr int kMaxTownCharacters = 200;

// Where part B starts in `address` (both texts checked), or null when `town` is empty, too
// long or not found.  The names compare with full- and half-width forms alike (half-width
// katakana with their voicing marks), and with ヶ, ケ and が alike.  Where the name occurs
// more than once, the cut is after the last occurrence that begins before the first
// number following the first occurrence: a building named after its town (緑町3丁目1-1
// 緑町ハイツ) does not move the cut into the building's name.
const char *partBAfterTown(TextEncoding encoding, const char *address, const char *town);

// Postal code, full address and town area name into the data (see addressDataFromPartB).
AddressDataOutcome addressDataFromFullAddress(TextEncoding encoding, const char *postalCode,
                                              const char *fullAddress, const char *townName,
                                              AddressData &data);

}  // namespace quorvel
