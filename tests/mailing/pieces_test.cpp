// SPDX-License-Identifier: MIT
// Pieces: a row's fields filled into the template's calls, or the reason the row is left out.
#include <gtest/gtest.h>

#include "mail_template.h"
#include "pieces.h"

namespace {

using mailing::Piece;
using mailing::PieceBuilder;

// Each test turns one list row into drawing calls: SetUp parses this template, bind ties its
// placeholders to the list's columns once, and build then fills a Piece row by row. A successful
// build is checked through the calls it made, by their position below: the layout and barcode
// lines make none, so overlaytext is calls[0] and overlaybmp is calls[4]. A refused row is checked
// through its message instead. The address conversion is a fake passed to bind, so the expected
// barcode data can be read straight from each row.
const char kTemplate[] =
    "layout labels-a4-21\n"
    "barcode postal address2\n"
    "overlaytext 10 10 \"{name} 様\" 0 0 0 \"MS Gothic\" 100 0 0 0 0 0 0 0 0\n"
    "overlaytextu 60 10 \"No. {seq} {postal_digits} {postal_digit_1}\" 0 0 0 \"MS Gothic\" 100 0 0 0 0 0 0 0 0\n"
    "barcode01 \"{jan}\" 1 60 5 \"ean.bmp\"\n"
    "yubar01 \"{customer_barcode}\" \"cb.bmp\"\n"
    "overlaybmp 320 11 387 688 \"cb.bmp\"\n";

// A conversion that stands in for the address rules: the postal digits and the address as
// it is, refused when the address says so.
bool fakeConversion(const std::string &postal, const std::string &address, std::string &data,
                    std::string &reason) {
  if (address == "none") {
    reason = "nothing to extract";
    return false;
  }
  // "263-0023" with "-3-1-1" gives "2630023-3-1-1". Nothing is checked here, so a bad sign in the
  // address reaches the barcode encoder.
  data = mailing::postalDigits(postal) + address;
  return true;
}

class Pieces : public ::testing::Test {
 protected:
  void SetUp() override {
    parsed_ = mailing::parseTemplate(kTemplate);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test binds a template
    // that did not parse.
    ASSERT_TRUE(parsed_.ok());
  }

  bool bind(const std::vector<std::string> &columns, bool allowMissing = false) {
    mailing::PieceOptions options;
    options.allowMissingBarcode = allowMissing;
    return builder_.bind(parsed_.mailTemplate, columns, fakeConversion, options, error_);
  }

  // The sequence (7) and the row number (12) differ on purpose, so that a mix-up of {seq} and
  // piece.row shows.
  bool build(const std::vector<std::string> &fields, Piece &piece, long long sequence = 7) {
    quorvel::lists::AddressRow row;
    row.number = 12;
    row.fields = fields;
    return builder_.build(row, sequence, piece);
  }

  mailing::TemplateResult parsed_;
  PieceBuilder builder_;
  std::string error_;
  const std::vector<std::string> columns_ = {"name", "postal", "address2", "jan"};
};

TEST_F(Pieces, FieldsAreFilledAndAnsiStringsConverted) {
  ASSERT_TRUE(bind(columns_)) << error_;
  Piece piece;
  ASSERT_TRUE(build({"山田", "263-0023", "-3-1-1", "490123456789"}, piece)) << piece.message;
  EXPECT_EQ(piece.row, 12);
  EXPECT_EQ(piece.barcodeData, "2630023-3-1-1");
  ASSERT_EQ(piece.calls.size(), 5u);
  // overlaytext's text goes out in code page 932, overlaytextu's stays UTF-8.
  EXPECT_EQ(piece.calls[0].string(2), "\x8E\x52\x93\x63 \x97\x6C");
  EXPECT_EQ(piece.calls[0].string(6), "MS Gothic");
  EXPECT_EQ(piece.calls[1].string(2), "No. 7 2630023 2");
  EXPECT_EQ(piece.calls[2].string(0), "490123456789");
  EXPECT_EQ(piece.calls[3].string(0), "2630023-3-1-1");
  EXPECT_EQ(piece.calls[4].number(0), 320);
}

TEST_F(Pieces, MissingColumnsAreNamedBeforeAnyRow) {
  EXPECT_FALSE(bind({"name", "address2"}));
  // Both names must stand in one message, jan before postal although the template mentions postal
  // first.
  EXPECT_NE(error_.find("'jan', 'postal'"), std::string::npos) << error_;
  EXPECT_NE(error_.find("its columns: name, address2"), std::string::npos) << error_;
}

// A row with a fifth field also gets a "barcode" column; the words need only occur somewhere in
// the message.
struct BadRow {
  std::vector<std::string> fields;  // name, postal, address2, jan[, barcode]
  const char *words;
};

// Pieces already derives from testing::Test, so only the parameter interface is added; each BadRow
// runs on a fresh fixture.
class PiecesRefuse : public Pieces, public ::testing::WithParamInterface<BadRow> {};

TEST_P(PiecesRefuse, RowWithItsReason) {
  std::vector<std::string> columns = columns_;
  if (GetParam().fields.size() == 5) columns.push_back("barcode");
  ASSERT_TRUE(bind(columns)) << error_;
  Piece piece;
  EXPECT_FALSE(build(GetParam().fields, piece));
  EXPECT_NE(piece.message.find(GetParam().words), std::string::npos) << piece.message;
  EXPECT_TRUE(piece.calls.empty());
}

// Apart from the emoji name, each row spoils one field of a good one. "-3#" passes the fake
// conversion and is refused as barcode data. For 490123456789 the weighted digit sum is 126, so
// the check digit is 4 and a thirteenth digit of 0 is wrong.
INSTANTIATE_TEST_SUITE_P(
    Rows, PiecesRefuse,
    ::testing::Values(
        BadRow{{"", "263-0023", "-3", "490123456789"}, "column 'name' is empty"},
        BadRow{{"A", "", "-3", "490123456789"}, "'postal' is empty"},
        BadRow{{"A", "263-0023", "none", "490123456789"}, "nothing to extract"},
        BadRow{{"A", "263-0023", "-3#", "490123456789"}, "refused"},
        BadRow{{"A", "263-0023", "-3", "49012345678"}, "not 12 digits"},
        BadRow{{"A", "263-0023", "-3", "49012345678A"}, "no digit"},
        BadRow{{"A", "263-0023", "-3", "4901234567890"}, "check digit is 4"},
        BadRow{{"\xF0\x9F\x93\xAE", "263-0023", "-3", "490123456789"},
               "does not convert to code page 932: U+1F4EE"},
        BadRow{{"A", "263-0023", "-3", "490123456789", "A&B"}, "not customer barcode data"}));

TEST_F(Pieces, ListsOwnBarcodeDataIsUsedAsItStands) {
  std::vector<std::string> columns = columns_;
  columns.push_back("barcode");
  ASSERT_TRUE(bind(columns)) << error_;
  Piece piece;
  // The address "none" would make the conversion refuse the row, so success here shows that the
  // barcode cell takes its place.
  ASSERT_TRUE(build({"A", "100-8994", "none", "4901234567894", "1008994-5"}, piece)) << piece.message;
  EXPECT_EQ(piece.barcodeData, "1008994-5");
  // 13 digits with the right check digit go to barcode01 as its twelve.
  EXPECT_EQ(piece.calls[2].string(0), "490123456789");
  // An empty barcode cell falls back to the conversion.
  ASSERT_TRUE(build({"A", "263-0023", "-3", "490123456789", ""}, piece)) << piece.message;
  EXPECT_EQ(piece.barcodeData, "2630023-3");
}

TEST_F(Pieces, AllowedMissingBarcodeLeavesOutOnlyTheBarcodeCalls) {
  ASSERT_TRUE(bind(columns_, true)) << error_;
  Piece piece;
  // build returns true here although message is filled: with allowMissingBarcode the message is a
  // warning, and withoutBarcode tells the two apart.
  ASSERT_TRUE(build({"A", "263-0023", "none", "490123456789"}, piece));
  EXPECT_TRUE(piece.withoutBarcode);
  EXPECT_EQ(piece.barcodeData, "");
  EXPECT_NE(piece.message.find("without its barcode: no customer barcode: nothing to extract"),
            std::string::npos) << piece.message;
  // Of the five calls, yubar01 and the overlaybmp that draws its cb.bmp are gone; barcode01, which
  // writes ean.bmp, stays.
  ASSERT_EQ(piece.calls.size(), 3u);
  EXPECT_STREQ(piece.calls[2].source->function->name, "barcode01");
}

TEST(PostalDigits, HalfAndFullWidthWithOrWithoutHyphen) {
  EXPECT_EQ(mailing::postalDigits("263-0023"), "2630023");
  EXPECT_EQ(mailing::postalDigits("2630023"), "2630023");
  EXPECT_EQ(mailing::postalDigits("２６３－００２３"), "2630023");
  // Six digits, or a sign other than a hyphen, give an empty string and not a partial code.
  EXPECT_EQ(mailing::postalDigits("263-002"), "");
  EXPECT_EQ(mailing::postalDigits("〒263-0023"), "");
}

}  // namespace
