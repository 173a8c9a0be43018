// SPDX-License-Identifier: MIT
#include "mail_template.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace mailing {

// Turns a template's text into a layout, a list of calls and the columns they need. Lines that
// describe the layout or the barcode columns are taken out first; the rest is parsed as a render
// script, whose string arguments are split into literal text and fields. Calls are then checked in
// script order, because a picture must be made before it is placed, and the template as a whole is
// checked last. Errors are collected with their lines, and one error is enough to leave the result
// without calls.
const char kCustomerBarcodeField[] = "customer_barcode";
const char kSequenceField[] = "seq";
const char kPostalDigitsField[] = "postal_digits";

// Gives the digit's position from 1 to 7, or 0 for any other name, so the result also serves as a
// yes or no. "postal_digit_3" gives 3; "postal_digit_8" and "postal_digit_12" give 0.
int postalDigitField(const std::string &name) {
  static const std::string prefix = "postal_digit_";
  if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const char digit = name.back();
  return digit >= '1' && digit <= '7' ? digit - '0' : 0;
}

namespace {

// The customer barcode picture: 282 x 28 pixels, bars at a pitch of 4 pixels, long bars
// 12 pixels tall.  Printed at a nominal size of a points, the pitch is 1.2 mm x a / 10 and a
// long bar 3.6 mm x a / 10, with 8 <= a <= 11.5.
constexpr double kPictureWidth = 282, kPictureHeight = 28;
constexpr double kPitchPixels = 4, kLongBarPixels = 12;
constexpr double kSmallestPoints = 8, kLargestPoints = 11.5;
// The long bar may differ from its nominal length by this share (the pitch sets the size).
constexpr double kLongBarTolerance = 0.1;

// ASCII only and independent of the locale, so a column with a Japanese heading cannot be named in
// a field.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits a string argument into literal text and fields; false with the reason when a
// brace is left open or stands alone.
bool splitFields(const std::string &text, std::vector<TextPart> &parts, std::string &error) {
  // "No. {zip}{{a}}" becomes the literal "No. ", the field zip and the literal "{a}". Doubled
  // braces are tested before single ones, or "{{" would be read as the start of a field.
  parts.clear();
  std::string literal;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '}') {
      if (i + 1 < text.size() && text[i + 1] == '}') {
        literal += '}';
        ++i;
        continue;
      }
      error = "a lone '}' (write '}}' for a brace)";
      return false;
    }
    if (c != '{') {
      literal += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      literal += '{';
      ++i;
      continue;
    }
    const size_t close = text.find('}', i + 1);
    if (close == std::string::npos) {
      error = "a field opened with '{' is not closed (write '{{' for a brace)";
      return false;
    }
    const std::string name = text.substr(i + 1, close - i - 1);
    if (name.empty()) {
      error = "an empty field {}";
      return false;
    }
    for (char n : name) {
      if (!isNameChar(n)) {
        error = "the field {" + name + "} is not a column name (letters, digits and _)";
        return false;
      }
    }
    // The text before the field is stored first to keep the order; two fields side by side get no
    // empty part between them.
    if (!literal.empty()) parts.push_back({false, literal});
    literal.clear();
    parts.push_back({true, name});
    i = close;
  }
  // An empty argument still gets one empty literal, so parts is never empty after success.
  if (!literal.empty() || parts.empty()) parts.push_back({false, literal});
  return true;
}

bool parseSize(const std::string &word, int &first, int &second) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  // The last %c is there to catch trailing text. "1000x1480" fills three values and passes,
  // "1000x1480mm" fills four and "1000" only one.
  if (std::sscanf(word.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || x != 'x') return false;
  // Zero is let through because margins may be 0; callers that need a positive size check it
  // themselves.
  if (a < 0 || b < 0 || a > 100000 || b > 100000) return false;
  first = a;
  second = b;
  return true;
}

std::vector<std::string> words(const std::string &line) {
  // Everything from # on is a comment. Without one, find() gives npos and the whole line is kept.
  std::string content = line.substr(0, line.find('#'));
  std::istringstream in(content);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// Serves for one template: run() moves the result out, and the flags and made pictures are not
// reset.
class TemplateParser {
 public:
  TemplateResult run(const std::string &text) {
    // Lines of the template's own words are checked here and blanked for the script
    // parser, so that its line numbers stay those of the file.
    std::string script;
    size_t start = 0;
    // Skips a UTF-8 byte order mark, which would otherwise stick to the first word and hide a
    // directive there.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    int number = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      ++number;
      if (directive(line, number)) script += '\n';
      else script += line + '\n';
      if (end == text.size()) break;
      start = end + 1;
    }

    render::ParseOptions options;
    options.codePage = 65001;  // strings stay UTF-8 until each piece's fields are filled
    render::ParseResult parsed = render::parseScript(script, options);
    for (const render::Diagnostic &d : parsed.errors) result_.errors.push_back(d);
    // Calls are checked even when the script had errors, so that one run reports as many faults as
    // it can.
    for (const render::Call &call : parsed.calls) addCall(call);
    finish();
    // The result is a member, so it would be copied without the explicit move.
    return std::move(result_);
  }

 private:
  void error(int line, const std::string &message) { result_.errors.push_back({line, message}); }

  // Handles a layout, piece, sheet or barcode line; false for any other line.
  bool directive(const std::string &line, int number) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) return false;
    MailTemplate &t = result_.mailTemplate;
    if (w[0] == "layout") {
      const Layout *known = w.size() == 2 ? findLayout(w[1]) : nullptr;
      if (!known) {
        std::string names;
        for (const Layout &l : knownLayouts()) names += (names.empty() ? "" : ", ") + l.name;
        error(number, "layout takes one of the known layouts: " + names);
      } else {
        t.layout = *known;
      }
      // Set for an unknown name too; finish() would otherwise add that the template names no
      // layout.
      sawLayout_ = true;
      noteLayout(number);
      return true;
    }
    if (w[0] == "piece") {
      if (w.size() != 2 || !parseSize(w[1], pieceWidth_, pieceHeight_) || pieceWidth_ == 0 ||
          pieceHeight_ == 0)
        error(number, "piece takes WIDTHxHEIGHT in tenths of a millimetre");
      sawPiece_ = true;
      noteLayout(number);
      return true;
    }
    if (w[0] == "sheet") {
      // Kept apart from the template's layout because the piece line may come before or after this
      // one; finish() puts the two together.
      Layout &l = sheet_;
      if (w.size() != 5 || !parseSize(w[1], l.sheetWidth, l.sheetHeight) ||
          !parseSize(w[2], l.columns, l.rows) || !parseSize(w[3], l.pitchX, l.pitchY) ||
          !parseSize(w[4], l.marginTop, l.marginLeft))
        error(number, "sheet takes WIDTHxHEIGHT COLUMNSxROWS PITCHXxPITCHY TOPxLEFT");
      sawSheet_ = true;
      noteLayout(number);
      return true;
    }
    if (w[0] == "barcode") {
      if (w.size() != 3) {
        error(number, "barcode takes the postal-code column and the address column");
      } else {
        // A later barcode line replaces an earlier one. The columns are added in finish(), when
        // the last word on them is known.
        t.postalColumn = w[1];
        t.addressColumn = w[2];
      }
      return true;
    }
    return false;
  }

  void noteLayout(int number) {
    // Keeps the first such line for the errors of finish(); lines count from 1, so 0 means none
    // yet.
    if (!layoutLine_) layoutLine_ = number;
  }

  // Keeps columns in the order of their first use, each once.
  void useColumn(const std::string &name) {
    std::vector<std::string> &columns = result_.mailTemplate.columns;
    for (const std::string &c : columns)
      if (c == name) return;
    columns.push_back(name);
  }

  // The call is added to the template only when every argument and its picture pass; a faulty one
  // is reported and left out.
  void addCall(const render::Call &call) {
    TemplateCall out;
    out.line = call.line;
    out.function = call.function;
    const std::string name = call.function->name;
    for (size_t i = 0; i < call.arguments.size(); ++i) {
      const render::Argument &a = call.arguments[i];
      TemplateArgument argument;
      argument.kind = a.kind;
      argument.number = a.number;
      if (a.kind == render::ArgKind::String) {
        std::string why;
        if (!splitFields(a.text, argument.parts, why)) {
          error(call.line, name + " argument " + std::to_string(i + 1) + " (" +
                               call.function->names[i] + "): " + why);
          return;
        }
        for (const TextPart &part : argument.parts) {
          if (!part.field) continue;
          // These names are filled by the mailing itself and are not looked for as columns. The
          // postal digits only note that a postal-code column is needed, which finish() checks.
          if (part.text == kCustomerBarcodeField) out.needsCustomerBarcode = true;
          else if (part.text == kPostalDigitsField || postalDigitField(part.text)) usesPostal_ = true;
          else if (part.text != kSequenceField) useColumn(part.text);
        }
      }
      out.arguments.push_back(std::move(argument));
    }
    // Needs the arguments filled in above, and must come before the next line because it may set
    // needsCustomerBarcode.
    if (!classifyPictures(out)) return;
    if (out.needsCustomerBarcode) result_.mailTemplate.usesCustomerBarcode = true;
    result_.mailTemplate.calls.push_back(std::move(out));
  }

  // A plain string argument (no fields), or false.
  static bool plainText(const TemplateArgument &argument, std::string &text) {
    if (argument.parts.size() != 1 || argument.parts[0].field) return false;
    text = argument.parts[0].text;
    return true;
  }

  // Decides what a call does with a picture: makes one, places one or neither. Placing depends on
  // made_, so the order of calls matters: an overlaybmp ahead of the yubar01 that makes its
  // picture counts as placing a file of the template's own.
  bool classifyPictures(TemplateCall &call) {
    const std::string name = call.function->name;
    if (name == "yubar00") {
      error(call.line, "yubar00 prints a code string and draws nothing; a template has no use "
                       "for it");
      return false;
    }
    const bool makes = name == "yubar01" || name == "barcode01";
    if (!makes && name != "overlaybmp") return true;
    // Counted from 0: the second argument of yubar01, the fifth of barcode01 and overlaybmp.
    const size_t fileArgument = name == "yubar01" ? 1 : 4;
    std::string picture;
    // The name must be known now, since made_ links makers and placers by it; a field would differ
    // from piece to piece.
    if (!plainText(call.arguments[fileArgument], picture) || picture.empty()) {
      error(call.line, name + ": the picture name must be a plain name without fields");
      return false;
    }
    call.picture = picture;
    if (makes) {
      if (picture.find('/') != std::string::npos) {
        error(call.line, name + ": the picture name '" + picture +
                             "' names a folder; pictures of pieces are kept by the mailing");
        return false;
      }
      call.role = name == "yubar01" ? PictureRole::MakesCustomerBarcode : PictureRole::MakesEan13;
      made_[picture] = call.role;
      if (call.role == PictureRole::MakesCustomerBarcode) call.needsCustomerBarcode = true;
      return true;
    }
    call.role = PictureRole::PlacesPicture;
    auto found = made_.find(picture);
    if (found == made_.end()) return true;  // a picture file of the template's own
    call.placesMadePicture = true;
    if (found->second == PictureRole::MakesCustomerBarcode) {
      // The placing call needs the barcode as much as the making one: without data there is no
      // picture to place.
      call.needsCustomerBarcode = true;
      const int top = call.arguments[0].number, left = call.arguments[1].number;
      const int bottom = call.arguments[2].number, right = call.arguments[3].number;
      std::string why;
      if (!customerBarcodeBoxFits(right - left, bottom - top, why)) {
        error(call.line, "overlaybmp: the customer barcode " + picture + " " + why);
        return false;
      }
    }
    return true;
  }

  void finish() {
    MailTemplate &t = result_.mailTemplate;
    if (sawLayout_ && (sawPiece_ || sawSheet_)) {
      error(layoutLine_, "give either a known layout or piece and sheet lines, not both");
    } else if (sawSheet_ && !sawPiece_) {
      error(layoutLine_, "a sheet line needs a piece line with the size of its pieces");
    } else if (sawPiece_) {
      // A piece line alone means a sheet of the piece's own size; a sheet line replaces this with
      // its grid below.
      Layout layout = singlePieceLayout(pieceWidth_, pieceHeight_);
      if (sawSheet_) {
        layout = sheet_;
        layout.name = "sheet";
        layout.pieceWidth = pieceWidth_;
        layout.pieceHeight = pieceHeight_;
      }
      t.layout = layout;
    }
    if (!sawLayout_ && !sawPiece_ && !sawSheet_) {
      error(0, "the template names no layout: add a 'layout NAME' or a 'piece WIDTHxHEIGHT' line");
    } else if (result_.ok()) {
      // Sizes are checked only when nothing failed before, since a faulty line may have left zeros
      // that would bring a second, misleading error.
      std::string why;
      if (!layoutFits(t.layout, why)) error(layoutLine_, "the layout does not fit: " + why);
    }
    if ((t.usesCustomerBarcode || usesPostal_) && t.postalColumn.empty())
      error(0, "the template uses {customer_barcode} or the postal digits but has no 'barcode "
               "POSTAL ADDRESS' line naming the columns they come from");
    // Both columns are required as soon as a barcode line stands in the template, even if no call
    // uses the barcode.
    if (!t.postalColumn.empty()) {
      useColumn(t.postalColumn);
      useColumn(t.addressColumn);
    }
    // Keeps a template with errors from being drawn in part.
    if (!result_.ok()) result_.mailTemplate.calls.clear();
  }

  TemplateResult result_;
  // Pictures made so far, by name; a later maker of the same name takes over.
  std::map<std::string, PictureRole> made_;
  bool usesPostal_ = false;
  bool sawLayout_ = false, sawPiece_ = false, sawSheet_ = false;
  int pieceWidth_ = 0, pieceHeight_ = 0;
  Layout sheet_;
  int layoutLine_ = 0;
};

}  // namespace

TemplateResult parseTemplate(const std::string &text) { return TemplateParser().run(text); }

// Works back from the box to the printed size. A box 705 wide and 70 high has a pitch of 705 / 282
// x 4 / 10 = 1.0 mm, which is 8.33 points, and long bars of 70 / 28 x 12 / 10 = 3.0 mm, just the
// nominal length.
bool customerBarcodeBoxFits(int width, int height, std::string &reason) {
  if (width <= 0 || height <= 0) {
    reason = "box must have its bottom below its top and its right beyond its left";
    return false;
  }
  // Nominal size in points from the printed bar pitch (in millimetres).
  const double pitch = width / kPictureWidth * kPitchPixels / 10;
  const double points = pitch / 1.2 * 10;
  const double longBar = height / kPictureHeight * kLongBarPixels / 10;
  const double nominalLongBar = 3.6 * points / 10;
  char text[200];
  // The small allowance keeps rounding in the divisions from refusing a box that lies exactly on a
  // limit.
  if (points < kSmallestPoints - 1e-9 || points > kLargestPoints + 1e-9) {
    std::snprintf(text, sizeof text,
                  "prints at %.2f points (bar pitch %.3f mm); the barcode must be 8 to 11.5 "
                  "points: a box 677 to 972 tenths of a millimetre wide",
                  points, pitch);
    reason = text;
    return false;
  }
  // For a width of 705 the nominal 3.0 mm allows 2.7 to 3.3 mm, that is heights from 63 to 77. The
  // height advised in the message keeps the picture's own proportions.
  if (std::fabs(longBar - nominalLongBar) > kLongBarTolerance * nominalLongBar + 1e-9) {
    std::snprintf(text, sizeof text,
                  "has long bars of %.2f mm, but its pitch makes it %.2f points, whose long bars "
                  "are %.2f mm: make the box %d tenths of a millimetre high",
                  longBar, points, nominalLongBar,
                  static_cast<int>(std::lround(width * kPictureHeight / kPictureWidth)));
    reason = text;
    return false;
  }
  return true;
}

}  // namespace mailing
