// SPDX-License-Identifier: MIT
// Address lists as spreadsheet programs save them: RFC 4180 quoting, UTF-8 with or without
// a byte order mark, code page 932, tabs; rows numbered as the list counts them.
#include <gtest/gtest.h>

#include <iconv.h>

#include "address_list.h"
#include "test_files.h"

namespace {

using lists::AddressList;
using lists::AddressRow;
using lists::ListEncoding;

std::string writeList(const std::string &name, const std::string &bytes) {
  const std::string path = testing_support::outputPath(name);
  testing_support::writeFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
  return path;
}

std::string toCp932(const std::string &utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2, '\0');
  char *src = &in[0], *dst = &out[0];
  size_t srcLeft = in.size(), dstLeft = out.size();
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

std::vector<AddressRow> readAll(AddressList &list) {
  std::vector<AddressRow> rows;
  AddressRow row;
  while (list.next(row)) rows.push_back(row);
  return rows;
}

TEST(AddressList, QuotedFieldsKeepCommasQuotesNewlinesAndBlanks) {
  const std::string path = writeList("quoted.csv",
      "name,postal,address2\r\n"
      "\"Sato, Hanako\",100-0013,\"1-3-2 \"\"Plaza\"\"\"\r\n"
      "\"Two\nlines\",263-0023,  3-30-8  \r\n"
      "\n"
      "last,,\r\n");
  std::string error;
  auto list = AddressList::open(path, ListEncoding::Detect, error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(list->columns(), (std::vector<std::string>{"name", "postal", "address2"}));
  EXPECT_EQ(list->columnIndex("address2"), 2);
  EXPECT_EQ(list->columnIndex("address1"), -1);
  const std::vector<AddressRow> rows = readAll(*list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].number, 2);  // the header is row 1
  EXPECT_EQ(rows[0].fields[0], "Sato, Hanako");
  EXPECT_EQ(rows[0].fields[2], "1-3-2 \"Plaza\"");
  EXPECT_EQ(rows[1].fields[0], "Two\nlines");
  EXPECT_EQ(rows[1].fields[2], "  3-30-8  ");
  // The empty line is no row; the last row keeps its empty fields.
  EXPECT_EQ(rows[2].number, 4);
  EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"last", "", ""}));
  EXPECT_FALSE(list->failed());
}

TEST(AddressList, EncodingsComeOutAsUtf8) {
  const std::string text = "name,address1\n山田 太郎,千葉県千葉市稲毛区緑町\n";
  struct Case {
    const char *file;
    std::string bytes;
    ListEncoding asked, found;
  };
  const Case cases[] = {
      {"plain.csv", text, ListEncoding::Detect, ListEncoding::Utf8},
      {"bom.csv", "\xEF\xBB\xBF" + text, ListEncoding::Detect, ListEncoding::Utf8},
      {"sjis.csv", toCp932(text), ListEncoding::Detect, ListEncoding::Cp932},
      {"sjis-asked.csv", toCp932(text), ListEncoding::Cp932, ListEncoding::Cp932},
  };
  for (const Case &c : cases) {
    std::string error;
    auto list = AddressList::open(writeList(c.file, c.bytes), c.asked, error);
    ASSERT_TRUE(list) << c.file << ": " << error;
    EXPECT_EQ(list->encoding(), c.found) << c.file;
    EXPECT_EQ(list->columns()[0], "name") << c.file;  // no byte order mark in the name
    const std::vector<AddressRow> rows = readAll(*list);
    ASSERT_EQ(rows.size(), 1u) << c.file;
    EXPECT_EQ(rows[0].fields[1], "千葉県千葉市稲毛区緑町") << c.file;
    EXPECT_TRUE(rows[0].error.empty()) << c.file << ": " << rows[0].error;
  }
}

TEST(AddressList, Cp932ReadAsUtf8GivesRowErrorsNotGarbage) {
  std::string error;
  auto list = AddressList::open(writeList("sjis-as-utf8.csv", "name\nok\n" + toCp932("山田\n")),
                                ListEncoding::Utf8, error);
  ASSERT_TRUE(list) << error;
  const std::vector<AddressRow> rows = readAll(*list);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].error.empty());
  EXPECT_NE(rows[1].error.find("not UTF-8"), std::string::npos);
}

TEST(AddressList, TabsByNameOrByTheHeaderLine) {
  for (const char *file : {"list.tsv", "tabs.csv"}) {
    std::string error;
    auto list = AddressList::open(writeList(file, "name\tpostal\nA, B\t263-0023\n"),
                                  ListEncoding::Detect, error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->delimiter(), '\t');
    const std::vector<AddressRow> rows = readAll(*list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fields[0], "A, B");
  }
}

TEST(AddressList, RowOfTheWrongWidthIsARowError) {
  std::string error;
  auto list = AddressList::open(writeList("short.csv", "a,b,c\n1,2,3\n1,2\n1,2,3,4\n"),
                                ListEncoding::Detect, error);
  ASSERT_TRUE(list) << error;
  const std::vector<AddressRow> rows = readAll(*list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].error.empty());
  EXPECT_EQ(rows[1].error, "has 2 fields, the header 3");
  EXPECT_EQ(rows[2].error, "has 4 fields, the header 3");
}

TEST(AddressList, UnusableListsAreRefusedWithTheReason) {
  struct Case {
    const char *file;
    const char *bytes;
    const char *words;
  };
  const Case cases[] = {
      {"empty.csv", "", "needs a header row"},
      {"twice.csv", "name,postal,name\n", "'name' twice"},
      {"blank-name.csv", "name,,postal\n", "column 2"},
  };
  for (const Case &c : cases) {
    std::string error;
    EXPECT_FALSE(AddressList::open(writeList(c.file, c.bytes), ListEncoding::Detect, error)) << c.file;
    EXPECT_NE(error.find(c.words), std::string::npos) << c.file << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(AddressList::open(testing_support::outputPath("no-such.csv"), ListEncoding::Detect, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(AddressList, StrayQuoteStopsTheListInsteadOfShiftingFields) {
  std::string error;
  auto list = AddressList::open(writeList("stray.csv", "name,postal\nA,1\nB\"x,2\nC,3\n"),
                                ListEncoding::Detect, error);
  ASSERT_TRUE(list) << error;
  const std::vector<AddressRow> rows = readAll(*list);
  EXPECT_LE(rows.size(), 1u);
  EXPECT_TRUE(list->failed());
  EXPECT_NE(list->error().find("not well-formed"), std::string::npos) << list->error();
}

TEST(AddressList, ValidUtf8) {
  EXPECT_TRUE(lists::isValidUtf8("abc 山田 \xF0\x9F\x93\xAE"));
  for (const char *bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE5\xB1", "\x80"})
    EXPECT_FALSE(lists::isValidUtf8(bad)) << bad;
}

}  // namespace
