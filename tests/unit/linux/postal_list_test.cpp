// SPDX-License-Identifier: MIT
// The postal-code list reader on a list in the published format and with its quirks, in
// code page 932 as published and in UTF-8, and on lists that are cut or malformed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_page_932.h"
#include "postal_list.h"
#include "postal_list_sample.h"

namespace quorvel {
namespace lists {
// Kept in the namespace of ChomeRange because the vector comparison behind EXPECT_EQ finds it by
// argument-dependent lookup; in the unnamed namespace below it would not be found.
bool operator==(const ChomeRange &a, const ChomeRange &b) { return a.first == b.first && a.last == b.last; }
// GoogleTest finds this the same way, so a failed comparison prints a range as 1-3 instead of its
// raw bytes.
void PrintTo(const ChomeRange &r, std::ostream *os) { *os << r.first << "-" << r.last; }
}  // namespace lists
}  // namespace quorvel

namespace {

using quorvel::lists::ChomeRange;
using quorvel::lists::PostalEntry;
using quorvel::lists::PostalListReader;

// Holds what was read up to the end or the fault; an empty error means the end was reached.
struct ReadBack {
  std::vector<PostalEntry> entries;
  std::string error;
};

// next() gives false both at the end of the list and at a fault, so the error is fetched after the
// loop to tell the two apart. Entries read before a fault are kept.
ReadBack readList(const std::string &text) {
  PostalListReader reader;
  reader.openText(text);
  ReadBack back;
  PostalEntry entry;
  while (reader.next(entry)) back.entries.push_back(entry);
  back.error = reader.error();
  return back;
}

// Both encodings are held to these same expectations. The function returns void because ASSERT_
// macros need that, and the size check must pass before entries are indexed.
void expectTheSampleEntries(const ReadBack &back) {
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.entries.size(), 8u);
  const PostalEntry &representative = back.entries[0];
  EXPECT_EQ(representative.postalCode, "1000000");
  EXPECT_TRUE(representative.representative);
  EXPECT_EQ(representative.town, "");

  // A note in brackets that names no chome is cut from the town and leaves no range, while
  // townAsListed keeps it.
  const PostalEntry &kasumigaseki = back.entries[1];
  EXPECT_FALSE(kasumigaseki.representative);
  EXPECT_EQ(kasumigaseki.townAsListed, "霞が関（次のビルを除く）");
  EXPECT_EQ(kasumigaseki.town, "霞が関");
  EXPECT_TRUE(kasumigaseki.chome.empty());

  const PostalEntry &midori = back.entries[2];
  EXPECT_EQ(midori.localCode, "12103");
  EXPECT_EQ(midori.prefecture, "千葉県");
  EXPECT_EQ(midori.city, "千葉市稲毛区");
  EXPECT_EQ(midori.town, "緑町");
  EXPECT_EQ(midori.firstLine, 3);

  EXPECT_EQ(back.entries[3].town, "北六条東");
  EXPECT_EQ(back.entries[3].chome, (std::vector<ChomeRange>{{1, 7}}));
  EXPECT_EQ(back.entries[4].postalCode, "0650006");
  EXPECT_EQ(back.entries[4].chome, (std::vector<ChomeRange>{{8, 20}}));

  const PostalEntry &joined = back.entries[5];
  EXPECT_EQ(joined.townAsListed, "大笹生（上笹生、下笹生、中笹生、１～３丁目）");
  EXPECT_EQ(joined.town, "大笹生");
  EXPECT_EQ(joined.chome, (std::vector<ChomeRange>{{1, 3}}));
  EXPECT_EQ(joined.firstLine, 6);
  EXPECT_EQ(joined.lastLine, 7);

  EXPECT_TRUE(back.entries[6].followsCity);
  EXPECT_EQ(back.entries[6].town, "");
  EXPECT_TRUE(back.entries[7].followsCity);
  EXPECT_EQ(back.entries[7].city, "猿島郡境町");
  EXPECT_EQ(back.entries[7].firstLine, 9);
}

TEST(PostalList, ThePublishedCodePage932File) {
  const std::string text = testing_support::utf8ToCodePage932(postal_list_sample::list());
  ASSERT_FALSE(text.empty());
  expectTheSampleEntries(readList(text));
}

TEST(PostalList, TheUtf8FileWithItsByteOrderMark) {
  expectTheSampleEntries(readList("\xEF\xBB\xBF" + postal_list_sample::list()));
}

TEST(PostalList, NotesThatAreNotRangesOfChome) {
  // One entry serves all the cases, so settleTownName must replace the ranges of the case before:
  // 緑町 expects only 1-1 after a case that left 1-1 and 3-5.
  PostalEntry e;
  e.city = "千代田区";
  // Only numbers counted in 丁目 become ranges: １丁目１～５番地 gives 1-1 and nothing for the 番地. The 一 of
  // 一番町 is part of the name and stays.
  const struct {
    const char *listed;
    const char *town;
    std::vector<ChomeRange> chome;
  } cases[] = {
      {"西新宿（次のビルを除く）", "西新宿", {}},
      {"北六条東（１丁目、３～５丁目）", "北六条東", {{1, 1}, {3, 5}}},
      {"緑町（１丁目１～５番地）", "緑町", {{1, 1}}},
      {"大通西（地階・階層不明）", "大通西", {}},
      {"一番町", "一番町", {}},
      {"蛇田の次に番地がくる場合", "蛇田", {}},
  };
  for (const auto &c : cases) {
    e.townAsListed = c.listed;
    quorvel::lists::settleTownName(e);
    EXPECT_EQ(e.town, c.town) << c.listed;
    EXPECT_EQ(e.chome, c.chome) << c.listed;
  }
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct BrokenList {
  const char *name;
  std::string text;
  size_t entriesBefore;
  const char *error;
};

class PostalListFaults : public ::testing::TestWithParam<BrokenList> {};

TEST_P(PostalListFaults, StopWithTheLine) {
  const ReadBack back = readList(GetParam().text);
  EXPECT_EQ(back.entries.size(), GetParam().entriesBefore);
  EXPECT_EQ(back.error, GetParam().error);
}

const std::string kMidori = postal_list_sample::row("12103", "263  ", "2630023", "ﾐﾄﾞﾘﾁｮｳ", "千葉県",
                                                     "千葉市稲毛区", "緑町");
// Its bracket is left open, so the entry is not finished until a later row closes it.
const std::string kContinued = postal_list_sample::row("07201", "96012", "9601241", "ｵｵｻﾞｿｳｼﾞｭｳ(",
                                                        "福島県", "福島市", "大笹生（上笹生、");

// A name cut off by the end is reported on the line where it starts. One interrupted by another
// postal code is reported on the line of that other code, with the starting line in the message.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PostalListFaults,
    ::testing::Values(
        BrokenList{"fourteen_columns", kMidori + "\"12103\",\"263\",\"2630024\",a,b,c,d,e,f,0,0,0,0,0\r\n",
                   1, "line 2: 14 columns, where a postal-code list row has 15"},
        BrokenList{"short_postal_code",
                   postal_list_sample::row("12103", "263  ", "26300", "ｶﾅ", "千葉県", "千葉市", "町"), 0,
                   "line 1: '26300' is not a 7-digit postal code"},
        BrokenList{"cut_inside_a_continued_name", kMidori + kContinued, 1,
                   "line 2: the list ends inside the town area name that starts here (大笹生（上笹生、)"},
        BrokenList{"continued_into_another_code", kContinued + kMidori, 0,
                   "line 2: the town area name that starts on line 1 has no closing bracket before "
                   "postal code 2630023"},
        BrokenList{"cut_inside_a_quoted_field", kMidori + "\"12103\",\"263  \",\"26300", 1,
                   "line 2: the quoted field of the row that starts on line 2 is not closed at the "
                   "end of the input"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PostalList, AMissingFileSaysSo) {
  PostalListReader reader;
  EXPECT_FALSE(reader.open("/nonexistent/KEN_ALL.CSV"));
  EXPECT_NE(reader.error().find("cannot open '/nonexistent/KEN_ALL.CSV'"), std::string::npos);
}

}  // namespace
