// SPDX-License-Identifier: MIT
// libFuzzer target for customer barcode data from addresses.  The input is one byte of
// choices (bit 0: code page 932 instead of UTF-8; bit 1: the full-address form; bits 2-7:
// the caller's buffer size less 1) and then the postal code, the address and the town name,
// separated by zero bytes.  Whatever the text, the result is one of the documented ones,
// the data is what yubar00 accepts, and a failure leaves the empty string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "barcode/address_number.h"
#include "barcode/address_town.h"
#include "barcode/customer_code.h"
#include "quorvel.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The next text of the input, up to a zero byte or the end.
std::string field(const uint8_t *&data, size_t &size) {
  const uint8_t *end = static_cast<const uint8_t *>(std::memchr(data, 0, size));
  const size_t length = end ? static_cast<size_t>(end - data) : size;
  std::string text(reinterpret_cast<const char *>(data), length);
  const size_t used = end ? length + 1 : length;
  data += used;
  size -= used;
  return text;
}

bool isDataCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choices = data[0];
  ++data;
  --size;
  const std::string postal = field(data, size);
  const std::string address = field(data, size);
  const std::string town = field(data, size);
  const bool ansi = choices & 1, full = choices & 2;
  const int dataSize = 1 + (choices >> 2);  // 1 ... 64
  const quorvel::TextEncoding encoding = ansi ? quorvel::TextEncoding::cp932 : quorvel::TextEncoding::utf8;

  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  int result;
  if (full)
    result = ansi ? yubardata02(postal.c_str(), address.c_str(), town.c_str(), buffer, dataSize)
                  : yubardata02u(postal.c_str(), address.c_str(), town.c_str(), buffer, dataSize);
  else
    result = ansi ? yubardata01(postal.c_str(), address.c_str(), buffer, dataSize)
                  : yubardata01u(postal.c_str(), address.c_str(), buffer, dataSize);

  // The library's own answer, with room enough, to hold the export to.
  quorvel::AddressData made;
  const quorvel::AddressDataOutcome outcome =
      full ? quorvel::addressDataFromFullAddress(encoding, postal.c_str(), address.c_str(),
                                                 town.c_str(), made)
           : quorvel::addressDataFromPartB(encoding, postal.c_str(), address.c_str(), made);

  require(result >= -5);
  for (int k = dataSize; k < static_cast<int>(sizeof buffer); ++k) require(buffer[k] == 'x');
  if (result < 0) {
    require(buffer[0] == '\0');
    if (result != -1) require(outcome != quorvel::AddressDataOutcome::made);
    return 0;
  }
  require(outcome == quorvel::AddressDataOutcome::made);
  require(result == made.lostCharacters);
  require(std::strcmp(buffer, made.text) == 0);
  const size_t length = std::strlen(buffer);
  require(length >= 7 && length <= 20);
  for (size_t k = 0; k < length; ++k) require(isDataCharacter(buffer[k]) && (k >= 7 || (buffer[k] >= '0' && buffer[k] <= '9')));
  char code[22];
  require(quorvel::customerCodeBuild(buffer, code) == quorvel::CustomerCodeOutcome::accepted);

  // The full address cut after the town gives what that part B gives.
  if (full) {
    const char *partB = quorvel::partBAfterTown(encoding, address.c_str(), town.c_str());
    require(partB != nullptr);
    quorvel::AddressData direct;
    require(quorvel::addressDataFromPartB(encoding, postal.c_str(), partB, direct) == outcome);
    require(std::strcmp(direct.text, made.text) == 0 && direct.lostCharacters == made.lostCharacters);
  }
  return 0;
}
