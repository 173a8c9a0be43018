// SPDX-License-Identifier: MIT
#include "address_split.h"

#include "barcode/address_town.h"
#include "pieces.h"
#include "postal_list.h"

namespace mailing {

// Builds a table of town names by postal code, then cuts addresses with it. load() fills the table
// from the postal-code list and must succeed before split(), which reads it without changing it.
// split() looks for each name of the code in the address and cuts after the longest one found.
// load() adds to the table without clearing it, and the entries read before a failure stay.
bool AddressSplitter::load(const std::string &path, quorvel::lists::ListEncoding encoding,
                           std::string &error) {
  quorvel::lists::PostalListReader reader(encoding);
  if (!reader.open(path)) {
    error = reader.error();
    return false;
  }
  quorvel::lists::PostalEntry entry;
  while (reader.next(entry)) {
    Town town;
    town.name = entry.followsCity ? entry.city : entry.town;
    town.representative = entry.representative;
    towns_[entry.postalCode].push_back(std::move(town));
  }
  if (!reader.error().empty()) {
    error = "postal-code list " + path + ", " + reader.error();
    return false;
  }
  if (towns_.empty()) {
    error = "the postal-code list " + path + " has no entries";
    return false;
  }
  return true;
}

bool AddressSplitter::split(const std::string &postal, const std::string &address,
                            std::string &partA, std::string &partB, std::string &reason) const {
  const std::string digits = postalDigits(postal);
  auto found = towns_.find(digits);
  // Past this check digits is a key of the table, so the messages below can cut it after its third
  // digit.
  if (digits.empty() || found == towns_.end()) {
    reason = "the postal code '" + postal + "' is not in the postal-code list";
    return false;
  }
  // The longest town area name that the address holds is the most particular one.
  size_t bestEnd = std::string::npos, bestLength = 0;
  bool representative = false;
  for (const Town &town : found->second) {
    if (town.representative) {
      representative = true;
      continue;
    }
    // Lengths are in bytes; of two names equally long the first one found stays.
    if (town.name.empty() || town.name.size() <= bestLength) continue;
    // This pointer hides the output parameter of the same name inside the loop; it is turned into
    // an offset into address before the loop goes on.
    const char *partB =
        quorvel::partBAfterTown(quorvel::TextEncoding::utf8, address.c_str(), town.name.c_str());
    if (!partB) continue;
    bestEnd = static_cast<size_t>(partB - address.c_str());
    bestLength = town.name.size();
  }
  if (bestEnd == std::string::npos) {
    reason = representative
                 ? "the postal code " + digits.substr(0, 3) + "-" + digits.substr(3) +
                       " is a representative code: no customer barcode is printed for it"
                 : "the address does not hold a town area of postal code " + digits.substr(0, 3) +
                       "-" + digits.substr(3);
    return false;
  }
  partA = address.substr(0, bestEnd);
  partB = address.substr(bestEnd);
  return true;
}

}  // namespace mailing
