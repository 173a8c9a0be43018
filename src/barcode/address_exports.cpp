// SPDX-License-Identifier: MIT
// yubardata01 / yubardata02 (code page 932) and their UTF-8 forms yubardata01u /
// yubardata02u: customer barcode data from a postal code and an address.
#include <cstring>

#include "barcode/address_number.h"
#include "barcode/address_town.h"
#include "quorvel.h"

namespace {

// Copies made data into the caller's buffer, or clears the buffer on a failure.
int deliver(quorvel::AddressDataOutcome outcome, const quorvel::AddressData &made, char *data,
            int dataSize) {
  // On a failure made may be unset or half written, so neither its text nor its length is read
  // here; addressDataResult turns these outcomes into -2 to -5 without looking at it.
  if (outcome != quorvel::AddressDataOutcome::made) {
    data[0] = '\0';
    return quorvel::addressDataResult(outcome, made);
  }
  // One more than the length, for the terminating zero: a full result of 20 characters needs 21
  // bytes.
  const size_t needed = static_cast<size_t>(made.length) + 1;
  // The cast is sound because both callers have already turned away a dataSize of zero or less. A
  // result that does not fit is refused whole, never cut to the buffer.
  if (needed > static_cast<size_t>(dataSize)) {
    data[0] = '\0';
    return -1;
  }
  std::memcpy(data, made.text, needed);
  // Zero or more here: the number of address characters that found no room in the 13 positions.
  return quorvel::addressDataResult(outcome, made);
}

int fromPartB(quorvel::TextEncoding encoding, const char *postalCode, const char *partB,
              char *data, int dataSize) {
  // Must come first, since deliver writes data[0] on every failure path.
  if (!data || dataSize <= 0) return -1;
  quorvel::AddressData made;
  // The outcome argument is evaluated before deliver's body runs, and made is passed by reference,
  // so deliver sees the filled record.
  return deliver(quorvel::addressDataFromPartB(encoding, postalCode, partB, made), made, data,
                 dataSize);
}

int fromFullAddress(quorvel::TextEncoding encoding, const char *postalCode,
                    const char *fullAddress, const char *townName, char *data, int dataSize) {
  if (!data || dataSize <= 0) return -1;
  quorvel::AddressData made;
  return deliver(
      quorvel::addressDataFromFullAddress(encoding, postalCode, fullAddress, townName, made),
      made, data, dataSize);
}

}  // namespace

// With 263-0023 and 2丁目5-10 the data is 26300232-5-10 and the result 0; dataSize must be at least
// 14.
extern "C" QUORVEL_API int QUORVEL_CALL yubardata01(const char *postalCode,
                                                    const char *addressPartB, char *data,
                                                    int dataSize) {
  return fromPartB(quorvel::TextEncoding::cp932, postalCode, addressPartB, data, dataSize);
}

extern "C" QUORVEL_API int QUORVEL_CALL yubardata01u(const char *postalCode,
                                                     const char *addressPartB, char *data,
                                                     int dataSize) {
  return fromPartB(quorvel::TextEncoding::utf8, postalCode, addressPartB, data, dataSize);
}

extern "C" QUORVEL_API int QUORVEL_CALL yubardata02(const char *postalCode,
                                                    const char *fullAddress,
                                                    const char *townName, char *data,
                                                    int dataSize) {
  return fromFullAddress(quorvel::TextEncoding::cp932, postalCode, fullAddress, townName, data,
                         dataSize);
}

// One encoding covers all three input texts, so they cannot be mixed.
extern "C" QUORVEL_API int QUORVEL_CALL yubardata02u(const char *postalCode,
                                                     const char *fullAddress,
                                                     const char *townName, char *data,
                                                     int dataSize) {
  return fromFullAddress(quorvel::TextEncoding::utf8, postalCode, fullAddress, townName, data,
                         dataSize);
}
