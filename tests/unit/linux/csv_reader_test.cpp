// SPDX-License-Identifier: MIT
// The CSV/TSV reader: fields as written, the lines each row came from, text in UTF-8 or
// code page 932 handed on as UTF-8, and faults that stop reading with their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_reader.h"
#include "test_files.h"

namespace {

using quorvel::lists::CsvOptions;
using quorvel::lists::CsvReader;
using quorvel::lists::CsvRow;
using quorvel::lists::ListEncoding;

struct ReadBack {
  std::vector<CsvRow> rows;
  std::string error;
  ListEncoding encoding = ListEncoding::automatic;
};

ReadBack readText(const std::string &text, const CsvOptions &options = {}) {
  CsvReader reader(options);
  reader.openText(text);
  ReadBack back;
  CsvRow row;
  while (reader.next(row)) back.rows.push_back(row);
  back.error = reader.error();
  back.encoding = reader.encoding();
  return back;
}

using Fields = std::vector<std::string>;

TEST(CsvReader, QuotedFieldsKeepCommasQuotesLineBreaksAndSpaces) {
  const ReadBack back = readText(
      "plain, spaced ,\"a, b\",\"say \"\"hi\"\"\",\"two\nlines\",\n"
      "\"\",x\n");
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.rows[0].fields, (Fields{"plain", " spaced ", "a, b", "say \"hi\"", "two\nlines", ""}));
  EXPECT_EQ(back.rows[0].firstLine, 1);
  EXPECT_EQ(back.rows[0].lastLine, 2);
  EXPECT_EQ(back.rows[1].fields, (Fields{"", "x"}));
  EXPECT_EQ(back.rows[1].firstLine, 3);
}

struct LineEndCase {
  const char *name;
  const char *text;
};

class CsvLineEnds : public ::testing::TestWithParam<LineEndCase> {};

// The same three rows, a blank line and a quoted line break between them, whatever ends
// the lines; the last row has no line end of its own.
TEST_P(CsvLineEnds, GiveTheSameRowsAndLines) {
  const ReadBack back = readText(GetParam().text);
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.rows.size(), 3u);
  EXPECT_EQ(back.rows[0].fields, (Fields{"a", "b"}));
  EXPECT_EQ(back.rows[1].fields[0].find("x"), 0u);
  EXPECT_EQ(back.rows[2].fields, (Fields{"z"}));
  const long lines[3][2] = {{1, 1}, {3, 4}, {5, 5}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(back.rows[r].firstLine, lines[r][0]) << "row " << r;
    EXPECT_EQ(back.rows[r].lastLine, lines[r][1]) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CsvLineEnds,
                         ::testing::Values(LineEndCase{"lf", "a,b\n\n\"x\ny\"\nz"},
                                           LineEndCase{"crlf", "a,b\r\n\r\n\"x\r\ny\"\r\nz"},
                                           LineEndCase{"cr", "a,b\r\r\"x\ry\"\rz"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CsvReader, TabSeparatedWithAndWithoutQuotes) {
  CsvOptions tsv;
  tsv.delimiter = '\t';
  ReadBack back = readText("a b\t\"c\td\"\t,\n", tsv);
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.rows.size(), 1u);
  EXPECT_EQ(back.rows[0].fields, (Fields{"a b", "c\td", ","}));

  tsv.quotes = false;
  back = readText("5\" disk\t\"quoted\"\n", tsv);
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.rows.size(), 1u);
  EXPECT_EQ(back.rows[0].fields, (Fields{"5\" disk", "\"quoted\""}));
}

// 緑町 and 千葉県 in code page 932, and a half-width katakana ﾐﾄﾞﾘ.
const std::string kCp932Midori = "\x97\xCE\x92\xAC";
const std::string kCp932Chiba = "\x90\xE7\x97\x74\x8C\xA7";
const std::string kCp932HalfWidth = "\xD0\xC4\xDE\xD8";

TEST(CsvReaderEncoding, CodePage932IsHandedOnAsUtf8) {
  const ReadBack back = readText("2630023,\"" + kCp932Chiba + "\"," + kCp932Midori + "," +
                                 kCp932HalfWidth + "\n");
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.rows.size(), 1u);
  EXPECT_EQ(back.rows[0].fields, (Fields{"2630023", "千葉県", "緑町", "ﾐﾄﾞﾘ"}));
  EXPECT_EQ(back.encoding, ListEncoding::cp932);
}

TEST(CsvReaderEncoding, ByteOrderMarkIsNotPartOfTheFirstField) {
  const ReadBack back = readText("\xEF\xBB\xBFname,町\n");
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.rows.size(), 1u);
  EXPECT_EQ(back.rows[0].fields, (Fields{"name", "町"}));
  EXPECT_EQ(back.encoding, ListEncoding::utf8);
}

TEST(CsvReaderEncoding, TheFirstTextThatIsNotAsciiDecides) {
  // UTF-8 first: a later code page 932 field is a fault, reported on its line.
  ReadBack back = readText("a\n緑町\n" + kCp932Midori + "\n");
  EXPECT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.error, "line 3: field 1 is not valid UTF-8 text");
  // Code page 932 first: UTF-8 text later is not valid code page 932 (E7 B7 91 is no pair).
  back = readText("a\n" + kCp932Midori + "\n緑\n");
  EXPECT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.error, "line 3: field 1 is not valid code page 932 text");
}

TEST(CsvReaderEncoding, ADeclaredEncodingIsHeldTo) {
  CsvOptions options;
  options.encoding = ListEncoding::utf8;
  ReadBack back = readText("x," + kCp932Midori + "\n", options);
  EXPECT_TRUE(back.rows.empty());
  EXPECT_EQ(back.error, "line 1: field 2 is not valid UTF-8 text");

  options.encoding = ListEncoding::cp932;
  back = readText("\x81\n", options);  // a lead byte without its second byte
  EXPECT_TRUE(back.rows.empty());
  EXPECT_EQ(back.error, "line 1: field 1 is not valid code page 932 text");
}

struct FaultCase {
  const char *name;
  std::string text;
  size_t rowsBefore;
  const char *error;
};

class CsvFaults : public ::testing::TestWithParam<FaultCase> {};

// Reading stops at the fault; the rows before it have been handed on.
TEST_P(CsvFaults, StopReadingWithTheirLine) {
  const ReadBack back = readText(GetParam().text);
  EXPECT_EQ(back.rows.size(), GetParam().rowsBefore);
  EXPECT_EQ(back.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CsvFaults,
    ::testing::Values(
        FaultCase{"stray_quote", "a,b\nc,d\"e\n", 1,
                  "line 2: a quote inside a field that is not quoted, or text after a closing quote"},
        FaultCase{"text_after_closing_quote", "\"a\"b,c\n", 0,
                  "line 1: a quote inside a field that is not quoted, or text after a closing quote"},
        FaultCase{"unclosed_quote", "a\n\"b,\nc\nd", 1,
                  "line 4: the quoted field of the row that starts on line 2 is not closed at the end "
                  "of the input"},
        FaultCase{"zero_byte", std::string("a\nb\0c\n", 6), 1, "line 2: a zero byte in the text"},
        // C3 28 is no UTF-8 but is code page 932 (ﾃ and a bracket); 80 is neither.
        FaultCase{"neither_encoding", "a\n\xC3\x28\x80\n", 1,
                  "line 2: field 1 is neither UTF-8 nor code page 932 text"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvReaderFiles, LinesAndRowsAcrossReadBlocks) {
  // The file is read in blocks of 64 KiB.  Rows of about 100 bytes with CRLF ends are laid
  // out so that the first block ends between a row's CR and LF and the second inside a
  // quoted field, between the CR and LF of its line break.
  const size_t kBlock = 65536;
  std::string text;
  std::vector<long> firstLines;
  std::vector<std::string> seconds;
  long line = 1;
  for (int r = 0; text.size() < 3 * kBlock; ++r) {
    const std::string prefix = std::to_string(r) + ",";
    const size_t start = text.size();
    std::string second(90, 'x');
    bool quoted = false;
    if (start < kBlock && start + prefix.size() + 92 >= kBlock) {
      second.assign(kBlock - 1 - start - prefix.size(), 'c');  // its CR is the block's last byte
    } else if (start < 2 * kBlock && start + prefix.size() + 94 >= 2 * kBlock) {
      second = std::string(2 * kBlock - 1 - start - prefix.size() - 1, 'q') + "\r\nfield";
      quoted = true;
    }
    firstLines.push_back(line);
    seconds.push_back(second);
    text += prefix + (quoted ? "\"" + second + "\"" : second) + "\r\n";
    line += quoted ? 2 : 1;
  }
  ASSERT_EQ(text.substr(kBlock - 1, 2), "\r\n");
  ASSERT_EQ(text.substr(2 * kBlock - 1, 2), "\r\n");
  const std::string path = testing_support::outputPath("blocks.csv");
  testing_support::writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));

  CsvReader reader;
  ASSERT_TRUE(reader.openFile(path)) << reader.error();
  CsvRow row;
  size_t count = 0;
  while (reader.next(row)) {
    ASSERT_LT(count, seconds.size());
    ASSERT_EQ(row.fields, (Fields{std::to_string(count), seconds[count]})) << "row " << count;
    ASSERT_EQ(row.firstLine, firstLines[count]) << "row " << count;
    ++count;
  }
  EXPECT_EQ(reader.error(), "");
  EXPECT_EQ(count, seconds.size());
}

TEST(CsvReaderFiles, AMissingFileSaysSo) {
  CsvReader reader;
  EXPECT_FALSE(reader.openFile(testing_support::outputPath("no-such-list.csv")));
  EXPECT_NE(reader.error().find("cannot open"), std::string::npos) << reader.error();
  CsvRow row;
  EXPECT_FALSE(reader.next(row));
}

}  // namespace
