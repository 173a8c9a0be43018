// SPDX-License-Identifier: MIT
#include "pieces.h"

#include <algorithm>
#include <cstring>

#include "quorvel.h"

namespace mailing {

// Turns one row of the list into the filled calls that are later drawn. bind() has to succeed
// first: it resolves the template's column names to indices, which fill() and barcodeOf() then use
// on every row. build() settles the customer barcode, then fills, converts and checks the text
// arguments call by call. A row that cannot be used gives false and a message in its Piece, so the
// caller can report it and go on. Pieces point into the template, which must outlive both them and
// the builder.
const char kOwnBarcodeColumn[] = "barcode";

// Lets the library itself judge the data by a trial encoding; a code left empty means that it was
// refused. A zero character is turned away first, since c_str() would show yubar00 only the part
// before it.
bool customerBarcodeDataAccepted(const std::string &data) {
  if (data.empty() || data.find('\0') != std::string::npos) return false;
  // yubar00 writes only into a buffer that already holds 22 characters or more.
  char code[32];
  std::memset(code, ' ', 22);
  code[22] = '\0';
  yubar00(data.c_str(), code);
  return code[0] != '\0';
}

// Returns "" when the digits are usable, otherwise the message for the row. Twelve digits need no
// further test; a thirteenth must agree with the other twelve.
std::string ean13DigitsProblem(const std::string &digits) {
  if (digits.size() != 12 && digits.size() != 13)
    return "the EAN-13 digits '" + digits + "' are not 12 digits (or 13 with the check digit)";
  for (char c : digits)
    if (c < '0' || c > '9') return "the EAN-13 digits '" + digits + "' hold a character that is no digit";
  if (digits.size() == 13) {
    int sum = 0;
    // Weights alternate 1, 3, 1, 3 from the left: 490123456789 sums to 126, so the check digit is
    // 10 - 6 = 4.
    for (int i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    const int check = (10 - sum % 10) % 10;
    if (digits[12] - '0' != check)
      return "the EAN-13 digits '" + digits + "' end in " + digits[12] + ", but their check digit is " +
             std::to_string(check);
  }
  return "";
}

// Gives the seven digits in ASCII, or "" for anything else. Separators are skipped wherever they
// stand, and only the count at the end decides, so "263-0023" gives "2630023" and "263-002" gives
// "".
std::string postalDigits(const std::string &postal) {
  // "263-0023", "2630023" and the same in full-width digits and hyphens.
  std::string digits;
  for (size_t i = 0; i < postal.size();) {
    const unsigned char c = static_cast<unsigned char>(postal[i]);
    if (c >= '0' && c <= '9') {
      digits += static_cast<char>(c);
      ++i;
    } else if (c == '-' || c == ' ') {
      ++i;
    } else if (postal.compare(i, 2, "\xEF\xBC") == 0 && i + 2 < postal.size() &&
               static_cast<unsigned char>(postal[i + 2]) >= 0x90 &&
               static_cast<unsigned char>(postal[i + 2]) <= 0x99) {
      // A full-width digit is three bytes in UTF-8 and differs in the last: 0x92 - 0x90 gives '2'.
      digits += static_cast<char>('0' + (static_cast<unsigned char>(postal[i + 2]) - 0x90));
      i += 3;
    } else if (postal.compare(i, 3, "\xEF\xBC\x8D") == 0 || postal.compare(i, 3, "\xE3\x83\xBC") == 0) {
      i += 3;  // full-width hyphen-minus, long vowel mark
    } else {
      return "";
    }
  }
  return digits.size() == 7 ? digits : "";
}

bool PieceBuilder::bind(const MailTemplate &mailTemplate, const std::vector<std::string> &columns,
                        BarcodeDataFunction barcodeData, PieceOptions options,
                        std::string &error) {
  template_ = &mailTemplate;
  columns_ = columns;
  // ansi_ stays null for UTF-8 (65001), so build() must test the code page before using it.
  ansi_ = options.codePage == 65001 ? nullptr
                                    : std::make_unique<render::CodePageConverter>(options.codePage);
  if (ansi_ && !ansi_->available()) {
    error = "code page " + std::to_string(options.codePage) + " is not available for conversion";
    return false;
  }
  barcodeData_ = std::move(barcodeData);
  options_ = options;
  auto indexOf = [&](const std::string &name) {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == name) return static_cast<int>(i);
    return -1;
  };
  // Missing columns are gathered over the whole loop so that one message names them all.
  std::string missing;
  columnOfField_.clear();
  for (const std::string &name : mailTemplate.columns) {
    const int index = indexOf(name);
    if (index < 0) missing += (missing.empty() ? "'" : ", '") + name + "'";
    // Keeps columnOfField_ parallel to the template's columns, which fill() relies on.
    columnOfField_.push_back(index);
  }
  if (!missing.empty()) {
    std::string have;
    for (const std::string &c : columns) have += (have.empty() ? "" : ", ") + c;
    error = "the list has no column " + missing + " that the template names (its columns: " +
            have + ")";
    return false;
  }
  postal_ = mailTemplate.postalColumn.empty() ? -1 : indexOf(mailTemplate.postalColumn);
  address_ = mailTemplate.addressColumn.empty() ? -1 : indexOf(mailTemplate.addressColumn);
  // This column is optional: -1 makes barcodeOf() derive the data from postal code and address.
  ownBarcode_ = indexOf(kOwnBarcodeColumn);
  return true;
}

// The row's own barcode column wins when it is filled, and bad data there is an error, not a
// reason to fall back on the address. Data from either source must pass
// customerBarcodeDataAccepted().
bool PieceBuilder::barcodeOf(const quorvel::lists::AddressRow &row, std::string &data,
                             std::string &why) const {
  if (ownBarcode_ >= 0 && !row.fields[ownBarcode_].empty()) {
    data = row.fields[ownBarcode_];
    if (!customerBarcodeDataAccepted(data)) {
      why = "the barcode column's data '" + data + "' is not customer barcode data";
      return false;
    }
    return true;
  }
  const std::string &postal = row.fields[postal_];
  const std::string &address = row.fields[address_];
  if (postal.empty()) {
    why = "no customer barcode: the column '" + template_->postalColumn + "' is empty";
    return false;
  }
  if (!barcodeData_ || !barcodeData_(postal, address, data, why)) {
    why = "no customer barcode: " + why;
    return false;
  }
  if (!customerBarcodeDataAccepted(data)) {
    why = "no customer barcode: the data '" + data + "' was refused";
    return false;
  }
  return true;
}

// Joins the argument's parts, literal text and field values, into out. An empty column value fails
// the row, so no piece is printed with a gap in its text.
bool PieceBuilder::fill(const TemplateArgument &argument, const quorvel::lists::AddressRow &row,
                        long long sequence, const std::string &barcodeData, std::string &out,
                        std::string &why) const {
  out.clear();
  for (const TextPart &part : argument.parts) {
    if (!part.field) {
      out += part.text;
    } else if (part.text == kSequenceField) {
      out += std::to_string(sequence);
    } else if (part.text == kCustomerBarcodeField) {
      out += barcodeData;
    } else if (part.text == kPostalDigitsField || postalDigitField(part.text)) {
      const std::string digits = postalDigits(row.fields[postal_]);
      if (digits.empty()) {
        why = "the postal code '" + row.fields[postal_] + "' is not seven digits";
        return false;
      }
      // A nonzero n picks one digit, counted from 1: for "2630023", n = 3 gives "3"; 0 means all
      // seven.
      const int n = postalDigitField(part.text);
      out += n ? digits.substr(static_cast<size_t>(n - 1), 1) : digits;
    } else {
      // The search has no end test: every column named in a part must be in template_->columns.
      size_t k = 0;
      while (template_->columns[k] != part.text) ++k;
      const std::string &value = row.fields[columnOfField_[k]];
      if (value.empty()) {
        why = "the column '" + part.text + "' is empty";
        return false;
      }
      out += value;
    }
  }
  return true;
}

int PieceCall::number(size_t i) const {
  const TemplateArgument &argument = source->arguments[i];
  return argument.kind == render::ArgKind::Integer ? argument.number : 0;
}

// texts holds only the non-integer arguments, so the slot is the number of those before i. With
// strings at positions 2 and 6, string(6) finds one before it and returns texts[1].
const std::string &PieceCall::string(size_t i) const {
  // Static, so that the returned reference stays valid after the call.
  static const std::string none;
  if (source->arguments[i].kind == render::ArgKind::Integer) return none;
  size_t slot = 0;
  for (size_t k = 0; k < i; ++k)
    if (source->arguments[k].kind != render::ArgKind::Integer) ++slot;
  return texts[slot];
}

// True means the piece can be placed, though message may still be set when it goes without its
// barcode. On false, message holds the reason and calls is empty.
bool PieceBuilder::build(const quorvel::lists::AddressRow &row, long long sequence, Piece &piece) const {
  piece = Piece();
  piece.row = row.number;
  if (!row.error.empty()) {
    piece.message = "the row " + row.error;
    return false;
  }
  if (template_->usesCustomerBarcode) {
    std::string why;
    if (barcodeOf(row, piece.barcodeData, why)) {
      // placed with its barcode
    } else if (options_.allowMissingBarcode) {
      piece.barcodeData.clear();
      piece.withoutBarcode = true;
      piece.message = "printed without its barcode: " + why;
    } else {
      piece.message = why;
      return false;
    }
  }
  piece.calls.reserve(template_->calls.size());
  for (const TemplateCall &call : template_->calls) {
    // Without barcode data, only the calls that depend on it are dropped; the rest of the piece is
    // still drawn.
    if (piece.withoutBarcode && call.needsCustomerBarcode) continue;
    PieceCall filled;
    filled.source = &call;
    filled.texts.reserve(call.arguments.size() - static_cast<size_t>(std::count_if(
        call.arguments.begin(), call.arguments.end(),
        [](const TemplateArgument &a) { return a.kind == render::ArgKind::Integer; })));
    for (size_t i = 0; i < call.arguments.size(); ++i) {
      const TemplateArgument &argument = call.arguments[i];
      if (argument.kind == render::ArgKind::Integer) continue;
      std::string text, why;
      if (!fill(argument, row, sequence, piece.barcodeData, text, why)) {
        piece.message = why;
        piece.calls.clear();
        return false;
      }
      if (render::isAnsiArgument(*call.function, i) && options_.codePage != 65001) {
        std::string converted;
        if (!ansi_->convert(text, converted, why)) {
          piece.message = std::string(call.function->names[i]) + " of line " +
                          std::to_string(call.line) + " does not convert to code page " +
                          std::to_string(options_.codePage) + ": " + why;
          piece.calls.clear();
          return false;
        }
        text.swap(converted);
      }
      // Checked after conversion, on the final bytes: drawing passes them as C strings, which
      // would end at the zero.
      if (text.find('\0') != std::string::npos) {
        piece.message = "a field holds a zero character";
        piece.calls.clear();
        return false;
      }
      // The digits may come from a column, so they can only be checked here, once filled in. A
      // thirteenth digit has been verified before it is cut off.
      if (i == 0 && call.role == PictureRole::MakesEan13) {
        const std::string problem = ean13DigitsProblem(text);
        if (!problem.empty()) {
          piece.message = problem;
          piece.calls.clear();
          return false;
        }
        // barcode01 takes the twelve digits and adds the check digit itself.
        text.resize(12);
      }
      filled.texts.push_back(std::move(text));
    }
    piece.calls.push_back(std::move(filled));
  }
  return true;
}

}  // namespace mailing
