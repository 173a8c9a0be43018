// SPDX-License-Identifier: MIT
// Splitting a full address by Japan Post's postal-code list: the part up to and including the
// town area of its postal code (address1) and the rest (address2), for lists that keep the
// whole address in one column.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "csv_reader.h"

namespace mailing {

class AddressSplitter {
 public:
  // Reads the postal-code list (KEN_ALL format); false with the reason.
  bool load(const std::string &path, quorvel::lists::ListEncoding encoding, std::string &error);

  // The address cut after the town area of the postal code that it holds; false with the
  // reason when the postal code is not in the list, is a representative code (which gets no
  // customer barcode), or none of its town areas is in the address.
  bool split(const std::string &postal, const std::string &address, std::string &partA,
             std::string &partB, std::string &reason) const;

 private:
  struct Town {
    std::string name;  // the town area, or the municipality where numbers follow it directly
    bool representative = false;
  };
  std::unordered_map<std::string, std::vector<Town>> towns_;  // by the 7 postal digits
};

}  // namespace mailing
