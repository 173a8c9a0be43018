// SPDX-License-Identifier: MIT
// Mailing templates: a render script whose strings may hold fields, plus a few lines that
// say where pieces land and where the customer barcode data comes from.
//
//   layout labels-a4-21              # a known layout, or:
//   piece 1000x1480                  # a piece of its own size on a sheet of that size
//   sheet 2100x2970 3x7 660x381 152x72   # sheet size, columns x rows, pitch, top x left
//   barcode postal address2          # customer barcode data from these two columns
//   overlaytextu 100 80 "{name} 様" 0 0 0 "MS Gothic" 120 0 0 0 0 0 0 0 0
//   yubar01 "{customer_barcode}" "customer.bmp"
//   overlaybmp 400 80 484 926 "customer.bmp"
//
// A field {column} is replaced by that column of the row; {{ and }} stand for a literal
// brace.  Computed fields: {customer_barcode} (the customer barcode data of the row),
// {postal_digits} (the seven digits of the barcode line's postal-code column),
// {postal_digit_1} to {postal_digit_7} (each of them, for the postal-code boxes) and {seq}
// (the piece's number in the mailing, from 1).  Positions are relative to the piece's
// top left.  Pictures that yubar01 and barcode01 write are made for each piece and placed
// by overlaybmp under the same name; they never reach the file system as named.
#pragma once

#include <string>
#include <vector>

#include "layouts.h"
#include "render_script.h"

namespace mailing {

// Piece of a string argument: literal text, or a field name to be replaced.
struct TextPart {
  bool field = false;
  std::string text;
};

struct TemplateArgument {
  render::ArgKind kind = render::ArgKind::Integer;
  int number = 0;
  std::vector<TextPart> parts;  // strings, in UTF-8
};

// What a call does with the pictures that pieces make.
enum class PictureRole { None, MakesCustomerBarcode, MakesEan13, PlacesPicture };

struct TemplateCall {
  int line = 0;
  const render::FunctionInfo *function = nullptr;
  std::vector<TemplateArgument> arguments;
  PictureRole role = PictureRole::None;
  std::string picture;           // the picture name that it makes or places
  bool placesMadePicture = false;  // PlacesPicture: a picture the piece made, not a file
  bool needsCustomerBarcode = false;  // left out of a piece printed without its barcode
};

struct MailTemplate {
  Layout layout;
  std::string postalColumn, addressColumn;  // the barcode line's columns
  std::vector<TemplateCall> calls;
  std::vector<std::string> columns;  // list columns that fields name, in first-use order
  bool usesCustomerBarcode = false;
};

struct TemplateResult {
  MailTemplate mailTemplate;
  std::vector<render::Diagnostic> errors;
  bool ok() const { return errors.empty(); }
};

// Computed field names.
extern const char kCustomerBarcodeField[];
extern const char kSequenceField[];
extern const char kPostalDigitsField[];
// "postal_digit_N": the digit N (1 to 7) of the postal code, or 0 for any other name.
int postalDigitField(const std::string &name);

// Parses and checks the whole template; every wrong line gives one diagnostic.
TemplateResult parseTemplate(const std::string &text);

// Japan Post's size rule for a customer barcode picture placed in a box of width x height
// tenths of a millimetre; false with the reason when the printed bars would be outside it.
bool customerBarcodeBoxFits(int width, int height, std::string &reason);

}  // namespace mailing
