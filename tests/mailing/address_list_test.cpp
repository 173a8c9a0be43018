// SPDX-License-Identifier: MIT
// Address lists over the CSV reader: the header's column names, the delimiter by name or by
// the header line, rows of the wrong width, rows numbered by the list's lines.
#include <gtest/gtest.h>

#include "address_list.h"
#include "test_files.h"

namespace {

using quorvel::lists::AddressList;
using quorvel::lists::AddressRow;
using quorvel::lists::ListEncoding;

// Hands the bytes of the literal straight to the file, so each case fixes its own line ends, tabs
// and byte order mark, and returns the path for AddressList::open. The lists here have different
// names because one name gives one path.
std::string writeList(const std::string &name, const std::string &bytes) {
  const std::string path = testing_support::outputPath(name);
  testing_support::writeFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
  return path;
}

// next() returns false both at the end of the list and after a fault, so a caller that cares must
// ask failed() afterwards. Each row is copied out before the same object is filled again.
std::vector<AddressRow> readAll(AddressList &list) {
  std::vector<AddressRow> rows;
  AddressRow row;
  while (list.next(row)) rows.push_back(row);
  return rows;
}

TEST(AddressList, ColumnsByNameAndRowsByTheirFirstLine) {
  const std::string path = writeList("quoted.csv",
      "\xEF\xBB\xBFname , postal,address2\r\n"
      "\"Sato, Hanako\",100-0013,\"1-3-2\"\r\n"
      "\"Two\nlines\",263-0023,  3-30-8  \r\n"
      "\n"
      "last,,\r\n");
  std::string error;
  auto list = AddressList::open(path, ListEncoding::automatic, error);
  ASSERT_TRUE(list) << error;
  // Blanks around header names and the byte order mark are not part of the names.
  EXPECT_EQ(list->columns(), (std::vector<std::string>{"name", "postal", "address2"}));
  EXPECT_EQ(list->columnIndex("address2"), 2);
  EXPECT_EQ(list->columnIndex("address1"), -1);
  const std::vector<AddressRow> rows = readAll(*list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].number, 2);  // the header is line 1
  EXPECT_EQ(rows[0].fields[0], "Sato, Hanako");
  EXPECT_EQ(rows[1].number, 3);
  // Unlike header names, unquoted values keep the blanks around them.
  EXPECT_EQ(rows[1].fields[2], "  3-30-8  ");
  // The row after a field with a line break, and after an empty line, by the file's lines.
  EXPECT_EQ(rows[2].number, 6);
  // Two commas make three fields, so the row has the header's width and its empty values are no
  // error.
  EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"last", "", ""}));
  EXPECT_FALSE(list->failed());
}

TEST(AddressList, TabsByNameOrByTheHeaderLine) {
  // Both files hold the same bytes, and "A, B" stays one field only when the comma is not taken as
  // the delimiter. For tabs.csv the name does not suggest tabs, so the header line has to decide.
  for (const char *file : {"list.tsv", "tabs.csv"}) {
    std::string error;
    auto list = AddressList::open(writeList(file, "name\tpostal\nA, B\t263-0023\n"),
                                  ListEncoding::automatic, error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->delimiter(), '\t') << file;
    const std::vector<AddressRow> rows = readAll(*list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fields[0], "A, B");
  }
  std::string error;
  // The only tab lies inside a quoted value of the second line. It must not count, because the
  // choice rests on the header, which has a comma.
  auto list = AddressList::open(writeList("mixed.csv", "name,note\nA,\"x\ty\"\n"),
                                ListEncoding::automatic, error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(list->delimiter(), ',');
}

TEST(AddressList, RowOfTheWrongWidthIsARowError) {
  std::string error;
  auto list = AddressList::open(writeList("short.csv", "a,b,c\n1,2,3\n1,2\n1,2,3,4\n"),
                                ListEncoding::automatic, error);
  ASSERT_TRUE(list) << error;
  // A row of the wrong width still comes out of next() with its error set, and reading goes on:
  // the row of 4 fields is reached after the row of 2.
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
    EXPECT_FALSE(AddressList::open(writeList(c.file, c.bytes), ListEncoding::automatic, error)) << c.file;
    EXPECT_NE(error.find(c.words), std::string::npos) << c.file << ": " << error;
  }
  std::string error;
  // This name is not written by any test here, so the open itself fails and the reason is a
  // different one from those for bad headers.
  EXPECT_FALSE(AddressList::open(testing_support::outputPath("no-such.csv"), ListEncoding::automatic, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(AddressList, FaultInTheListEndsItAsFailed) {
  std::string error;
  auto list = AddressList::open(writeList("stray.csv", "name,postal\nA,1\nB\"x,2\nC,3\n"),
                                ListEncoding::automatic, error);
  ASSERT_TRUE(list) << error;
  const std::vector<AddressRow> rows = readAll(*list);
  // Whether the good row A is still handed out before the fault is left open. Row C must not
  // appear, since nothing after the fault can be split reliably.
  EXPECT_LE(rows.size(), 1u);
  EXPECT_TRUE(list->failed());
  EXPECT_FALSE(list->error().empty());
}

}  // namespace
