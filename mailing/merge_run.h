// SPDX-License-Identifier: MIT
// A whole mailing: template and list checked, every row made a piece or reported, pages
// drawn on several threads and handed to the output in order, the report written.
#pragma once

#include <cstdio>
#include <string>

#include "address_list.h"
#include "pieces.h"

namespace mailing {

enum class OutputKind { Pdf, Png, Printer, Calls };

struct MergeOptions {
  std::string templatePath;
  std::string listPath;
  OutputKind output = OutputKind::Pdf;
  std::string target;      // PDF file, PNG pattern or printer name ("-": standard output)
  std::string reportPath;  // "" for none
  int jobs = 0;            // drawing threads; 0 for one per core
  int startSlot = 1;
  bool strict = false;
  bool allowMissingBarcode = false;
  bool quiet = false;
  bool progress = false;   // show the progress line (the caller knows whether it is a terminal)
  quorvel::lists::ListEncoding encoding = quorvel::lists::ListEncoding::automatic;
  int pngDpi = 300;
  // Japan Post's postal-code list: a list with one "address" column has it split into
  // "address1" and "address2" after the town area of the row's postal code.
  std::string postalListPath;
  std::string creationDate;  // for the PDF; "" for none
  BarcodeDataFunction barcodeData;
};

// Exit statuses of a mailing.
constexpr int kMergeAllPlaced = 0;
constexpr int kMergeSomeSkipped = 1;  // also: the output could not be written
constexpr int kMergeBadInput = 2;

// Runs the mailing; messages go to err.  Returns one of the exit statuses above.
int runMerge(const MergeOptions &options, FILE *err);

}  // namespace mailing
