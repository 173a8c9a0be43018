// SPDX-License-Identifier: MIT
// Pieces: one row of the list with the template's fields filled in, ready to be drawn, or
// the reason why the row cannot become a piece.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "address_list.h"
#include "code_page_text.h"
#include "mail_template.h"

namespace mailing {

// Customer barcode data of a postal code and the address part that follows the town
// area; false with the reason when the rules give none.
using BarcodeDataFunction = std::function<bool(const std::string &postalCode,
                                               const std::string &address, std::string &data,
                                               std::string &reason)>;

// One library call with its final arguments.  Only the string arguments are the piece's
// own (the integer ones are the template's), so that the pieces waiting to be drawn take
// little memory.
struct PieceCall {
  const TemplateCall *source = nullptr;
  std::vector<std::string> texts;  // the string arguments in order, in the bytes to pass

  // The integer argument at position i (0 for a string argument).
  int number(size_t i) const;
  // The string argument at position i ("" for an integer argument).
  const std::string &string(size_t i) const;
};

struct Piece {
  long long row = 0;
  std::string barcodeData;  // the data the customer barcode carries ("" without one)
  bool withoutBarcode = false;
  std::string message;      // why the row is skipped, or a note on a placed one
  std::vector<PieceCall> calls;
};

struct PieceOptions {
  bool allowMissingBarcode = false;
  int codePage = 932;  // the ANSI code page of overlaytext strings and face names
};

class PieceBuilder {
 public:
  // Checks that the list has every column that the template names; false with the reason.
  bool bind(const MailTemplate &mailTemplate, const std::vector<std::string> &columns,
            BarcodeDataFunction barcodeData, PieceOptions options, std::string &error);

  // Builds the piece of a row: true with the calls filled in (sequence is the piece's
  // number in the mailing), false with piece.message saying why the row is left out.
  bool build(const quorvel::lists::AddressRow &row, long long sequence, Piece &piece) const;

 private:
  bool barcodeOf(const quorvel::lists::AddressRow &row, std::string &data, std::string &why) const;
  bool fill(const TemplateArgument &argument, const quorvel::lists::AddressRow &row, long long sequence,
            const std::string &barcodeData, std::string &out, std::string &why) const;

  const MailTemplate *template_ = nullptr;
  std::vector<std::string> columns_;
  std::vector<int> columnOfField_;  // by the template's column list
  int postal_ = -1, address_ = -1, ownBarcode_ = -1;
  BarcodeDataFunction barcodeData_;
  PieceOptions options_;
  // overlaytext strings and face names into the ANSI code page, one conversion for the list
  std::unique_ptr<render::CodePageConverter> ansi_;
};

// The list column whose filled cells give the barcode data as it stands.
extern const char kOwnBarcodeColumn[];

// The seven digits of a postal code written with or without its hyphen (half- or
// full-width), or "" when it is not one.
std::string postalDigits(const std::string &postal);

// Why digits are no EAN-13 data (12 digits, or 13 with their right check digit); "" if they are.
std::string ean13DigitsProblem(const std::string &digits);

// Whether data is acceptable customer barcode data, as yubar00 checks it.
bool customerBarcodeDataAccepted(const std::string &data);

}  // namespace mailing
