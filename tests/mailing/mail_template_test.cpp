// SPDX-License-Identifier: MIT
// Mailing templates: fields in strings, the layout and barcode lines, pictures that pieces
// make, and the size rule for the customer barcode, each checked before anything is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "mail_template.h"

namespace {

using mailing::parseTemplate;
using mailing::TemplateResult;

const char kHead[] = "layout postcard\nbarcode postal address2\n";

// Gives "line: message" for the first error and an empty string when there is none, so it can be
// streamed into an assertion whatever the outcome.
std::string firstError(const TemplateResult &r) {
  return r.errors.empty() ? "" : std::to_string(r.errors[0].line) + ": " + r.errors[0].message;
}

// The string is read from the left: "{{" is a literal brace, "{name}" a field, "}}" a literal
// brace that joins the text after it. Then come the field seq, the text "/" and the field
// customer_barcode, six parts in all.
TEST(MailTemplate, SplitsStringsIntoTextAndFieldsWithEscapedBraces) {
  const TemplateResult r = parseTemplate(std::string(kHead) +
      "overlaytextu 10 20 \"{{{name}}} 様 {seq}/{customer_barcode}\" 0 0 0 \"MS Gothic\" 100 0 0 0 0 0 0 0 0\n");
  ASSERT_TRUE(r.ok()) << firstError(r);
  ASSERT_EQ(r.mailTemplate.calls.size(), 1u);
  // Argument 2 is the string; the two numbers of the position come before it.
  const auto &parts = r.mailTemplate.calls[0].arguments[2].parts;
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0].text, "{");
  EXPECT_TRUE(parts[1].field);
  EXPECT_EQ(parts[1].text, "name");
  EXPECT_EQ(parts[2].text, "} 様 ");
  EXPECT_EQ(parts[3].text, "seq");
  EXPECT_EQ(parts[5].text, "customer_barcode");
  EXPECT_TRUE(r.mailTemplate.calls[0].needsCustomerBarcode);
  // Columns that fields name, the barcode line's columns after them; computed fields are none.
  EXPECT_EQ(r.mailTemplate.columns, (std::vector<std::string>{"name", "postal", "address2"}));
  EXPECT_EQ(r.mailTemplate.layout.pieceWidth, 1000);
  EXPECT_EQ(r.mailTemplate.layout.pieceHeight, 1480);
}

struct BadTemplate {
  const char *text;
  // 0 when the fault belongs to the template as a whole, such as a missing layout or barcode line,
  // and there is no line to point at.
  int line;
  const char *words;  // a part of the message
};

// GoogleTest finds this by the argument's namespace and shows the template text for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const BadTemplate &c, std::ostream *os) { *os << c.text; }

class MailTemplateRefuses : public ::testing::TestWithParam<BadTemplate> {};

// Only the first error is compared, so a case may cause further ones. A refused template must also
// hand out no calls, so that a caller cannot draw half of it.
TEST_P(MailTemplateRefuses, WithTheLineAndTheReason) {
  const TemplateResult r = parseTemplate(GetParam().text);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.errors[0].line, GetParam().line) << firstError(r);
  EXPECT_NE(r.errors[0].message.find(GetParam().words), std::string::npos) << firstError(r);
  EXPECT_TRUE(r.mailTemplate.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailTemplateRefuses,
    ::testing::Values(
        BadTemplate{"layout postcard\noverlaytextu 1 1 \"{name\" 0 0 0 \"x\" 1 0 0 0 0 0 0 0 0\n", 2,
                    "not closed"},
        BadTemplate{"layout postcard\noverlaytextu 1 1 \"a}b\" 0 0 0 \"x\" 1 0 0 0 0 0 0 0 0\n", 2,
                    "lone '}'"},
        BadTemplate{"layout postcard\noverlaytextu 1 1 \"{na me}\" 0 0 0 \"x\" 1 0 0 0 0 0 0 0 0\n", 2,
                    "not a column name"},
        BadTemplate{"layout postcard\n\noverlayline 1 2 3\n", 3, "takes 8 arguments"},
        BadTemplate{"layout tabloid\n", 1, "known layouts"},
        BadTemplate{"overlayline 1 2 3 4 0 0 0 10\n", 0, "names no layout"},
        BadTemplate{"layout postcard\npiece 100x100\n", 1, "not both"},
        BadTemplate{"sheet 2100x2970 2x2 1000x1000 0x0\n", 1, "needs a piece line"},
        BadTemplate{"piece 1100x1000\nsheet 2100x2970 2x1 1000x1000 0x0\n", 1, "overlap"},
        BadTemplate{"piece 1000x1000\nsheet 2100x2970 2x3 1000x1000 0x200\n", 1, "past the sheet"},
        BadTemplate{"layout postcard\nyubar01 \"{customer_barcode}\" \"c.bmp\"\n", 0,
                    "no 'barcode POSTAL ADDRESS' line"},
        BadTemplate{"layout postcard\nbarcode postal\n", 2, "postal-code column and the address"},
        BadTemplate{"layout postcard\nyubar00 \"263-0023\"\n", 2, "no use"},
        BadTemplate{"layout postcard\nbarcode01 \"{jan}\" 1 60 5 \"{name}.bmp\"\n", 2,
                    "plain name"},
        BadTemplate{"layout postcard\nbarcode01 \"{jan}\" 1 60 5 \"../x.bmp\"\n", 2, "folder"}));

// The customer barcode picture (282 x 28 pixels) in boxes of tenths of a millimetre: 846 x 84
// prints it at 10 points; the rule allows 8 to 11.5 points, long bars following the pitch.
struct BarcodeBox {
  // Both are differences of box edges, right minus left and bottom minus top, so a negative value
  // means a mirrored picture.
  int width, height;
  bool fits;
};

void PrintTo(const BarcodeBox &c, std::ostream *os) { *os << c.width << "x" << c.height; }

class CustomerBarcodeBox : public ::testing::TestWithParam<BarcodeBox> {};

// Each box is tried twice, directly and through a template, so that the parser cannot apply a rule
// different from the function's. overlaybmp takes top, left, bottom, right: the box 846 x 84
// becomes 100 50 184 896.
TEST_P(CustomerBarcodeBox, FollowsJapanPostSizes) {
  std::string reason;
  EXPECT_EQ(mailing::customerBarcodeBoxFits(GetParam().width, GetParam().height, reason),
            GetParam().fits)
      << reason;
  // The same rule holds where a template places the picture.
  const std::string text = std::string(kHead) + "yubar01 \"{customer_barcode}\" \"c.bmp\"\n" +
                           "overlaybmp 100 50 " + std::to_string(100 + GetParam().height) + " " +
                           std::to_string(50 + GetParam().width) + " \"c.bmp\"\n";
  const TemplateResult r = parseTemplate(text);
  EXPECT_EQ(r.ok(), GetParam().fits) << firstError(r);
  if (!r.ok()) {
    // Two lines of kHead and the yubar01 line come first, so the overlaybmp line is the fourth.
    // The fault belongs to the line that places the picture, not the one that makes it.
    EXPECT_EQ(r.errors[0].line, 4);
  }
}

// Points are width * 10 / 846, so 677 gives 8.002 and 974 gives 11.51. The height that fits a
// width is 84 / 846 of it: at 846, a height of 76 is 8 / 84 = 9.5% short and passes, while 75 is 9
// / 84 = 10.7% short and does not. The pairs sit close on both sides of each limit, so a changed
// tolerance or rounding shows up here.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CustomerBarcodeBox,
    ::testing::Values(BarcodeBox{846, 84, true},    // 10 points
                      BarcodeBox{677, 67, true},    // 8.002 points, the smallest
                      BarcodeBox{676, 67, false},   // 7.99 points
                      BarcodeBox{972, 97, true},    // 11.49 points
                      BarcodeBox{974, 97, false},   // 11.51 points
                      BarcodeBox{846, 76, true},    // long bar 9.5% short
                      BarcodeBox{846, 75, false},   // 10.7% short
                      BarcodeBox{846, 92, true},    // 9.5% long
                      BarcodeBox{846, 93, false},   // 10.7% long
                      BarcodeBox{-846, 84, false},  // mirrored
                      BarcodeBox{846, -84, false}));

// A picture is tied to its maker by file name: ean.bmp and cb.bmp are written by earlier lines,
// logo.bmp by none. The last box is 923 - 77 = 846 wide and 284 - 200 = 84 high, a size the
// barcode rule accepts.
TEST(MailTemplate, PicturesThatPiecesMakeAreToldFromPictureFiles) {
  const TemplateResult r = parseTemplate(std::string(kHead) +
      "barcode01 \"{jan}\" 1 60 5 \"ean.bmp\"\n"
      "overlaybmp 10 10 140 282 \"ean.bmp\"\n"
      "overlaybmp 10 300 50 400 \"logo.bmp\"\n"
      "yubar01 \"{customer_barcode}\" \"cb.bmp\"\n"
      "overlaybmp 200 77 284 923 \"cb.bmp\"\n");
  ASSERT_TRUE(r.ok()) << firstError(r);
  const auto &calls = r.mailTemplate.calls;
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].role, mailing::PictureRole::MakesEan13);
  EXPECT_TRUE(calls[1].placesMadePicture);
  EXPECT_FALSE(calls[1].needsCustomerBarcode);
  EXPECT_FALSE(calls[2].placesMadePicture);
  EXPECT_EQ(calls[3].role, mailing::PictureRole::MakesCustomerBarcode);
  EXPECT_TRUE(calls[3].needsCustomerBarcode);
  // This line names no field itself. It needs the customer barcode because the picture it places
  // is made from it.
  EXPECT_TRUE(calls[4].needsCustomerBarcode);
}

TEST(MailTemplate, EveryWrongLineIsReportedAtOnce) {
  const TemplateResult r = parseTemplate(
      "# a comment\nlayout nowhere\noverlaytextu 1 1 \"{x\" 0 0 0 \"f\" 1 0 0 0 0 0 0 0 0\n"
      "barcode postal\n");
  // One error each for the unknown layout, the field that is not closed and the barcode line with
  // one column: parsing goes on after a bad line.
  ASSERT_EQ(r.errors.size(), 3u);
  EXPECT_EQ(r.errors[0].line, 2);
  // The script lines keep their numbers in the file although the template's own lines are
  // taken out before the script parser sees them.
  std::vector<int> lines;
  for (const auto &e : r.errors) lines.push_back(e.line);
  EXPECT_NE(std::find(lines.begin(), lines.end(), 3), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), 4), lines.end());
}

// Each shipped template must name the layout that its own file is called after, and must use the
// customer barcode.
TEST(MailTemplate, ShippedTemplatesAreUsable) {
  for (const char *name : {"postcard", "envelope-naga3", "labels-a4-12", "labels-a4-21"}) {
    std::FILE *f = std::fopen((std::string(QUORVEL_SOURCE_DIR) + "/examples/mailing/" + name + ".qv").c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    const TemplateResult r = parseTemplate(text);
    EXPECT_TRUE(r.ok()) << name << ": " << firstError(r);
    EXPECT_EQ(r.mailTemplate.layout.name, name);
    EXPECT_TRUE(r.mailTemplate.usesCustomerBarcode) << name;
  }
}

}  // namespace
