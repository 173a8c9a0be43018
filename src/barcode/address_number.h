// SPDX-License-Identifier: MIT
// Customer barcode data from an address: the 7 postal-code digits followed by the address
// number that the Japan Post rules take from the part of the address after the town area
// name ("part B").  Pure functions of their text: no heap, no state, safe on any thread.
#pragma once

#include "barcode/address_text.h"

namespace quorvel {

enum class AddressDataOutcome {
  made,              // data holds the result (perhaps cut, see lostCharacters)
  invalidPostalCode, // not 7 digits with or without the hyphen after the third
  invalidText,       // a text that is not valid in its encoding, or a null text
  nothingExtracted,  // part B holds something, but no address number comes out of it
  townNotFound,      // the town area name is empty, too long, or not in the address
};

// The data string for yubar00 and yubar01: at most 20 characters (a letter counts twice,
// except that a letter whose control code takes the 20th position is kept without its
// digit), and how many characters of the address number did not fit.
struct AddressData {
  char text[21];
  int length;  // of text
  int lostCharacters;
};

// The 7 digits of a postal code written as 2630023 or 263-0023, in half- or full-width
// forms; false when it is anything else.
bool postalCodeDigits(TextEncoding encoding, const char *postalCode, char (&digits)[8]);

// Postal code and part B into the data.  A part B that is empty or only blanks gives the
// postal digits alone (as for a large-business code).  `partB` need not be checked first.
// `data` is written as the text is read, also when the outcome is a failure.
AddressDataOutcome addressDataFromPartB(TextEncoding encoding, const char *postalCode,
                                        const char *partB, AddressData &data);

// The exported functions' result for an outcome: the characters cut (0 or more) when the
// data was made, else -2 postal code, -3 text, -4 nothing extracted, -5 town not found.
// (-1, a missing or too small buffer, is the exports' own.)
int addressDataResult(AddressDataOutcome outcome, const AddressData &data);

}  // namespace quorvel
