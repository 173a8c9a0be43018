// SPDX-License-Identifier: MIT
// quorvel merge on the sample list, checked with other programs: pdfinfo for pages and sizes,
// pdftotext for the names, pdfimages for pictures embedded once, the customer barcodes
// decoded from a pdftoppm rendering and compared with zint, EAN-13 read by zbarimg; the
// report, the bad rows, the same bytes from one and from several threads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "merge_run_support.h"
#include "quorvel.h"

namespace {

using namespace merge_testing;

// The rows of the sample list that no template can place, and why (the header is row 1).
const std::map<long long, std::string> kBadRows = {
    {7, "no customer barcode: the postal code is not 7 digits"},
    {14, "column 'name' is empty"},
    {27, "no customer barcode: nothing of the address after the town area"},
    {42, "not customer barcode data"},     // the list's own barcode column holds A&B
    {48, "has 4 fields, the header 6"},
};
constexpr long long kRows = 54;
// Row 35's EAN-13 digits are one short: only the template that prints them skips it.
constexpr long long kBadEanRow = 35;

std::string pdfInfo(const std::string &pdf, const std::string &key) {
  std::istringstream in(shell("pdfinfo '" + pdf + "' 2>/dev/null"));
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0) {
      size_t at = key.size() + 1;
      while (at < line.size() && line[at] == ' ') ++at;
      return line.substr(at);
    }
  return "";
}

// The image objects of a PDF that pdfimages lists (its object column), each once.
std::set<std::string> imageObjects(const std::string &pdf) {
  std::istringstream images(shell("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::set<std::string> objects;
  std::string line;
  std::getline(images, line);
  std::getline(images, line);
  while (std::getline(images, line)) {
    std::istringstream columns(line);
    std::string column;
    for (int i = 0; i < 11 && columns >> column; ++i) {
    }
    if (!column.empty()) objects.insert(column);
  }
  return objects;
}

// Placements of images in a PDF, one line of pdfimages each.
size_t imagePlacements(const std::string &pdf) {
  std::istringstream images(shell("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::string line;
  size_t count = 0;
  for (int i = 0; std::getline(images, line); ++i)
    if (i >= 2 && !line.empty()) ++count;
  return count;
}

std::string withoutSpaces(std::string s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

// The sample list made into one mailing per template, once for all tests.
class SampleMailing : public ::testing::Test {
 protected:
  struct Made {
    merge_testing::Run run;
    std::string pdf, report;
  };

  static const Made &made(const std::string &name) {
    static std::map<std::string, Made> cache;
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    Made m;
    m.pdf = output(name + ".pdf");
    m.report = output(name + "-report.csv");
    m.run = merge("examples/mailing/" + name + ".qv '" + sampleList() + "' --pdf '" + m.pdf +
                  "' --report '" + m.report + "' --jobs 3");
    return cache[name] = m;
  }
};

TEST_F(SampleMailing, EveryRowIsPlacedOrReportedWithItsReason) {
  const Made &m = made("labels-a4-21");
  EXPECT_EQ(m.run.status, 1) << m.run.err;
  const std::map<long long, ReportLine> report = readReport(m.report);
  ASSERT_EQ(report.size(), size_t(kRows));
  long long placed = 0;
  for (const auto &entry : report) {
    const ReportLine &r = entry.second;
    auto bad = kBadRows.find(r.row);
    if (bad == kBadRows.end()) {
      EXPECT_EQ(r.status, "placed") << "row " << r.row << ": " << r.message;
      // Pieces fill the slots in list order, 21 to a sheet.
      EXPECT_EQ(r.page, std::to_string(placed / 21 + 1)) << "row " << r.row;
      EXPECT_EQ(r.slot, std::to_string(placed % 21 + 1)) << "row " << r.row;
      EXPECT_FALSE(r.data.empty()) << "row " << r.row;
      ++placed;
    } else {
      EXPECT_EQ(r.status, "skipped") << "row " << r.row;
      EXPECT_NE(r.message.find(bad->second), std::string::npos) << "row " << r.row << ": " << r.message;
      EXPECT_TRUE(r.page.empty() && r.slot.empty()) << "row " << r.row;
      // The same reason on standard error, as LIST:ROW: what.
      EXPECT_NE(m.run.err.find(":" + std::to_string(r.row) + ": " + r.message), std::string::npos)
          << "row " << r.row;
    }
  }
  EXPECT_EQ(placed, kRows - (long long)kBadRows.size());
}

TEST_F(SampleMailing, PagesSizesNamesAndPicturesInThePdf) {
  struct Case {
    const char *name;
    long long pages;
    const char *size;
    int picturesPerPiece;
    bool skipsBadEan;
  };
  const long long good = kRows - (long long)kBadRows.size();
  const Case cases[] = {
      {"labels-a4-21", (good + 20) / 21, "595.276 x 841.89 pts (A4)", 1, false},
      {"labels-a4-12", (good - 1 + 11) / 12, "595.276 x 841.89 pts (A4)", 2, true},
      {"postcard", good, "283.465 x 419.528 pts", 1, false},
      {"envelope-naga3", good, "340.157 x 666.142 pts", 1, false},
  };
  for (const Case &c : cases) {
    const Made &m = made(c.name);
    EXPECT_EQ(m.run.status, 1) << c.name << ": " << m.run.err;
    EXPECT_EQ(pdfInfo(m.pdf, "Pages"), std::to_string(c.pages)) << c.name;
    EXPECT_EQ(pdfInfo(m.pdf, "Page size"), c.size) << c.name;
    // No creation time unless SOURCE_DATE_EPOCH gives one.
    EXPECT_EQ(pdfInfo(m.pdf, "CreationDate"), "") << c.name;

    const std::map<long long, ReportLine> report = readReport(m.report);
    const std::string text = withoutSpaces(shell("pdftotext '" + m.pdf + "' - 2>/dev/null"));
    // Every glyph reads back as a character, the vertical forms of the envelope's ー too.
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << c.name << ": a U+FFFD in the text";
    std::istringstream list(slurp(sampleList()));
    std::string line;
    std::getline(list, line);
    long long placed = 0;
    for (long long row = 2; std::getline(list, line); ++row) {
      const std::string name = line.substr(0, line.find(','));
      const bool isPlaced = report.count(row) && report.at(row).status == "placed";
      if (c.skipsBadEan && row == kBadEanRow) {
        EXPECT_FALSE(isPlaced) << c.name;
      }
      if (!isPlaced) continue;
      ++placed;
      // Vertical names come out one character a line, and a reader of the document may
      // take the parts of a name on either side of a blank as separate blocks of text:
      // each part must be there, without blanks.
      std::istringstream parts(name);
      for (std::string part; parts >> part;)
        EXPECT_NE(text.find(withoutSpaces(part)), std::string::npos) << c.name << " row " << row;
    }
    // Every placed barcode picture is embedded once: one image object for each.
    EXPECT_EQ(imageObjects(m.pdf).size(), size_t(placed * c.picturesPerPiece)) << c.name;
  }
}

// Japan Post's sizes at a nominal a points: bar pitch 1.2 mm x a / 10, long bars 3.6 mm x
// a / 10.  The bars are read from a 600 dpi rendering of the page's PDF.
TEST_F(SampleMailing, CustomerBarcodesDecodeAsZintEncodesThemAtTheirSize) {
  struct Case {
    const char *name;
    double points;
    int top, left, bottom, right;  // the barcode box in the template, tenths of a millimetre
    int slots, columns, pitchX, pitchY, marginTop, marginLeft;
  };
  const Case cases[] = {
      {"labels-a4-21", 8.0, 320, 11, 387, 688, 21, 3, 700, 423, 4, 0},
      {"postcard", 10.0, 1340, 77, 1424, 923, 1, 1, 0, 0, 0, 0},
  };
  const int dpi = 600;
  auto px = [&](double tenths) { return int(std::lround(tenths * dpi / 254.0)); };
  for (const Case &c : cases) {
    const Made &m = made(c.name);
    const std::map<long long, ReportLine> report = readReport(m.report);
    int checked = 0;
    for (const auto &entry : report) {
      const ReportLine &r = entry.second;
      if (r.status != "placed" || r.page != "1") continue;
      const int slot = std::stoi(r.slot) - 1;
      const int top = c.marginTop + (slot / c.columns) * c.pitchY + c.top;
      const int left = c.marginLeft + (slot % c.columns) * c.pitchX + c.left;
      const int height = c.bottom - c.top, width = c.right - c.left;
      const Grey g = renderPage(m.pdf, 1, dpi, px(left - 5), px(top - 5), px(width + 10), px(height + 10));
      ASSERT_GT(g.width, 0) << c.name;
      const Bars bars = decodeBars(g);
      EXPECT_EQ(bars.kinds, zintBars(r.data)) << c.name << " row " << r.row << " data " << r.data;
      const double pitchMm = bars.pitch * 25.4 / dpi, longMm = bars.longBar * 25.4 / dpi;
      EXPECT_NEAR(pitchMm, 1.2 * c.points / 10, 0.01) << c.name << " row " << r.row;
      EXPECT_NEAR(longMm, 3.6 * c.points / 10, 0.1) << c.name << " row " << r.row;
      ++checked;
    }
    EXPECT_EQ(checked, c.slots) << c.name;
  }
}

TEST_F(SampleMailing, Ean13NumbersReadWithZbar) {
  const Made &m = made("labels-a4-12");
  const std::string png = output("labels-a4-12-page1");
  shell("pdftoppm -r 600 -gray -png -f 1 -l 1 -singlefile '" + m.pdf + "' '" + png + "'");
  std::istringstream found(shell("zbarimg -q --raw '" + png + ".png' 2>/dev/null"));
  std::set<std::string> read;
  std::string line;
  while (std::getline(found, line)) read.insert(line);
  // The 12 placed rows of page 1 and their jan column.
  const std::map<long long, ReportLine> report = readReport(m.report);
  std::istringstream list(slurp(sampleList()));
  std::getline(list, line);
  std::set<std::string> expected;
  for (long long row = 2; std::getline(list, line); ++row) {
    if (!report.count(row) || report.at(row).page != "1") continue;
    std::vector<std::string> f;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) f.push_back(cell);
    expected.insert(f[4]);
  }
  EXPECT_EQ(expected.size(), 12u);
  EXPECT_EQ(read, expected);
}

TEST(MergeOutput, SameBytesFromOneThreadAndFromMany) {
  for (const char *name : {"labels-a4-21", "postcard"}) {
    const std::string one = output(std::string(name) + "-jobs1.pdf");
    const std::string many = output(std::string(name) + "-jobs8.pdf");
    const std::string list = "examples/mailing/" + std::string(name) + ".qv '" + sampleList() + "'";
    ASSERT_EQ(merge(list + " --quiet --jobs 1 --pdf '" + one + "'").status, 1);
    ASSERT_EQ(merge(list + " --quiet --jobs 8 --pdf '" + many + "'").status, 1);
    const std::string a = slurp(one), b = slurp(many);
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << name << ": the outputs differ";
  }
  // SOURCE_DATE_EPOCH gives the creation time, the same in every run.
  const std::string dated = output("dated.pdf");
  ASSERT_EQ(merge("examples/mailing/postcard.qv '" + sampleList() + "' --quiet --pdf '" + dated + "'",
                  "SOURCE_DATE_EPOCH=1700000000").status, 1);
  EXPECT_NE(pdfInfo(dated, "CreationDate").find("2023"), std::string::npos);
}

TEST(MergeOutput, StartSlotOnAPartlyUsedSheet) {
  const std::string pdf = output("start20.pdf"), report = output("start20.csv");
  ASSERT_EQ(merge("examples/mailing/labels-a4-21.qv '" + sampleList() + "' --quiet --start 20 --pdf '" +
                  pdf + "' --report '" + report + "'").status, 1);
  const std::map<long long, ReportLine> lines = readReport(report);
  EXPECT_EQ(lines.at(2).slot, "20");
  EXPECT_EQ(lines.at(3).slot, "21");
  EXPECT_EQ(lines.at(4).page, "2");
  EXPECT_EQ(lines.at(4).slot, "1");
  const long long good = kRows - (long long)kBadRows.size();
  EXPECT_EQ(pdfInfo(pdf, "Pages"), std::to_string(1 + (good - 2 + 20) / 21));
}

TEST(MergeOutput, PngPagesByPatternAndOnePageToStandardOutput) {
  const std::string pattern = output("png/page-%04d.png");
  mkdir(output("png").c_str(), 0755);
  const merge_testing::Run run = merge("examples/mailing/labels-a4-21.qv '" + sampleList() + "' --quiet --dpi 100 --png '" +
                        pattern + "'");
  EXPECT_EQ(run.status, 1) << run.err;
  for (const char *page : {"page-0001.png", "page-0002.png", "page-0003.png"}) {
    const std::string bytes = slurp(output(std::string("png/") + page));
    ASSERT_GT(bytes.size(), 8u) << page;
    EXPECT_EQ(bytes.substr(1, 3), "PNG") << page;
  }
  EXPECT_EQ(slurp(output("png/page-0004.png")), "");

  const std::string oneRow = output("one-row.csv");
  spit(oneRow, "name,postal,address1,address2,barcode\n山田 太郎,263-0023,千葉県千葉市稲毛区緑町,3丁目30-8,26300233-30-8\n");
  const merge_testing::Run single = merge("examples/mailing/postcard.qv '" + oneRow + "' --quiet --dpi 100 --png -");
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(single.out.substr(1, 3), "PNG");
  const merge_testing::Run several = merge("examples/mailing/postcard.qv '" + sampleList() + "' --png -");
  EXPECT_EQ(several.status, 2);
  EXPECT_NE(several.err.find("one PNG page only"), std::string::npos) << several.err;
}

TEST(MergeOutput, PdfToStandardOutput) {
  const std::string oneRow = output("one-row-pdf.csv");
  spit(oneRow, "name,postal,address1,address2,barcode\nA,263-0023,B,3-30-8,26300233-30-8\n");
  const merge_testing::Run run = merge("examples/mailing/labels-a4-21.qv '" + oneRow + "' --pdf -");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 5), "%PDF-");
  EXPECT_NE(run.out.find("%%EOF"), std::string::npos);
}

struct Refusal {
  const char *arguments;  // after TEMPLATE LIST, with OUT for the output file
  int status;
  const char *words;
};

void PrintTo(const Refusal &c, std::ostream *os) { *os << c.arguments; }

class MergeRefuses : public ::testing::TestWithParam<Refusal> {};

// A bad command line, template or list stops the run before anything is written.
TEST_P(MergeRefuses, AndWritesNothing) {
  const std::string out = output("refused.pdf"), report = output("refused.csv");
  std::remove(out.c_str());
  std::remove(report.c_str());
  std::string arguments = GetParam().arguments;
  for (size_t at; (at = arguments.find("OUT")) != std::string::npos;) arguments.replace(at, 3, out);
  for (size_t at; (at = arguments.find("LIST")) != std::string::npos;) arguments.replace(at, 4, sampleList());
  for (size_t at; (at = arguments.find("REPORT")) != std::string::npos;) arguments.replace(at, 6, report);
  const merge_testing::Run run = merge(arguments);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_NE(run.err.find(GetParam().words), std::string::npos) << run.err;
  EXPECT_EQ(slurp(out), "");
  EXPECT_EQ(slurp(report), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRefuses,
    ::testing::Values(
        Refusal{"examples/mailing/postcard.qv LIST --png OUT", 2, "named as a PDF"},
        Refusal{"examples/mailing/postcard.qv LIST --pdf OUT.png", 2, "named as a PNG"},
        Refusal{"examples/mailing/postcard.qv LIST --png page-%s.png", 2, "only %d"},
        Refusal{"examples/mailing/postcard.qv LIST --png page.png", 2, "exactly one %d"},
        Refusal{"examples/mailing/postcard.qv LIST --pdf OUT --png x-%d.png", 2, "one of --pdf"},
        Refusal{"examples/mailing/postcard.qv LIST", 2, "say where"},
        Refusal{"examples/mailing/postcard.qv --pdf OUT", 2, "TEMPLATE and a LIST"},
        Refusal{"examples/mailing/labels-a4-21.qv LIST --start 22 --pdf OUT --report REPORT", 2,
                "not a slot"},
        Refusal{"examples/mailing/postcard.qv LIST --jobs 0 --pdf OUT", 2, "--jobs"},
        Refusal{"examples/mailing/postcard.qv LIST --encoding latin1 --pdf OUT", 2, "utf-8 or cp932"},
        Refusal{"examples/label.qv LIST --pdf OUT --report REPORT", 2, "names no layout"},
        Refusal{"examples/mailing/postcard.qv examples/label.qv --pdf OUT --report REPORT", 2,
                "no column"},
        Refusal{"examples/mailing/postcard.qv no-such-list.csv --pdf OUT --report REPORT", 2,
                "cannot open"},
        Refusal{"examples/mailing/postcard.qv LIST --strict --pdf OUT --report REPORT", 1,
                "with --strict nothing is written"}));

TEST(MergeOutput, FailedWriteLeavesEarlierFilesAndDevicesAsTheyWere) {
  // A report from an earlier run stays whole when this run's output cannot be written, and
  // the device that refused the bytes is still a device afterwards.
  const std::string report = output("full.csv");
  spit(report, "earlier report\n");
  const merge_testing::Run run = merge("examples/mailing/postcard.qv '" + sampleList() +
                                       "' --pdf /dev/full --report '" + report + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no output is left"), std::string::npos) << run.err;
  EXPECT_EQ(slurp(report), "earlier report\n");
  struct stat info;
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  // No temporary file is left beside the report.
  EXPECT_EQ(shell("ls '" + output("") + "' | grep -c 'full.csv.partial' || true"), "0\n");

  // A PDF that was there before is replaced only by a finished one.
  const std::string pdf = output("kept.pdf");
  spit(pdf, "earlier pdf\n");
  EXPECT_EQ(merge("examples/mailing/postcard.qv '" + sampleList() + "' --quiet --pdf '" + pdf +
                  "' --report /dev/full").status, 1);
  EXPECT_TRUE(slurp(pdf) == "earlier pdf\n");
  EXPECT_EQ(merge("examples/mailing/postcard.qv '" + sampleList() + "' --quiet --pdf '" + pdf + "'").status, 1);
  EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-");
}

TEST(MergeOutput, MissingBarcodeAllowedPrintsTheRowWithoutIt) {
  const std::string pdf = output("allowed.pdf"), report = output("allowed.csv");
  const merge_testing::Run run = merge("examples/mailing/labels-a4-21.qv '" + sampleList() +
                        "' --allow-missing-barcode --quiet --pdf '" + pdf + "' --report '" + report + "'");
  EXPECT_EQ(run.status, 1) << run.err;  // the empty name and the short row are still bad
  const std::map<long long, ReportLine> lines = readReport(report);
  for (long long row : {7LL, 27LL, 42LL}) {
    EXPECT_EQ(lines.at(row).status, "placed") << row;
    EXPECT_EQ(lines.at(row).data, "") << row;
    EXPECT_NE(lines.at(row).message.find("printed without its barcode"), std::string::npos) << row;
  }
  EXPECT_EQ(lines.at(14).status, "skipped");
  EXPECT_EQ(lines.at(48).status, "skipped");
}

}  // namespace

namespace {

// The calls of the sample labels, as a program of its own replays them (the Wine test prints
// tests/data/sample-labels.calls through the DLL): the file stays what the tool writes.
TEST(MergeOutput, CallsOfTheSampleLabelsAreTheFileThatTheWineTestPrints) {
  const merge_testing::Run run = merge("examples/mailing/labels-a4-21.qv '" + sampleList() +
                                       "' --quiet --calls -");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(run.out == slurp(source("tests/data/sample-labels.calls")))
      << "regenerate tests/data/sample-labels.calls with quorvel merge ... --calls";
  size_t pages = 0;
  for (size_t at = run.out.find("\npage "); at != std::string::npos; at = run.out.find("\npage ", at + 1)) ++pages;
  EXPECT_EQ(pages, 3u);
  EXPECT_NE(run.out.find("\nsheet 2100x2970 paper 9\n"), std::string::npos);
  // The second label of page 1 sits one pitch (700) to the right of the first.
  EXPECT_NE(run.out.find("\noverlaybmp 324 711 391 1388 \"customer.bmp\"\n"), std::string::npos);
}

}  // namespace

namespace {

// A list that keeps the whole address in one column, split by a postal-code list in Japan
// Post's format (15 columns) into the address1 and address2 that the shipped templates print.
TEST(MergeOutput, PostalListSplitsTheAddressColumn) {
  const std::string postalList = output("ken-all.csv");
  spit(postalList,
       "12103,\"263  \",\"2630023\",\"ﾁﾊﾞｹﾝ\",\"ﾁﾊﾞｼｲﾅｹﾞｸ\",\"ﾐﾄﾞﾘﾁｮｳ\",\"千葉県\",\"千葉市稲毛区\",\"緑町\",0,0,1,0,0,0\r\n"
       "13101,\"100  \",\"1000013\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ｶｽﾐｶﾞｾｷ\",\"東京都\",\"千代田区\",\"霞が関\",0,0,1,0,0,0\r\n"
       "13101,\"100  \",\"1000000\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ\",\"東京都\",\"千代田区\",\"以下に掲載がない場合\",0,0,0,0,0,0\r\n");
  const std::string list = output("whole-addresses.csv");
  spit(list,
       "name,postal,address\n"
       "山田 太郎,263-0023,千葉県千葉市稲毛区緑町3丁目30-8 郵便ビル403号\n"
       "佐藤 花子,100-0013,東京都千代田区霞が関1丁目3番2号 郵便プラザ503室\n"
       "鈴木 一郎,263-0023,千葉県千葉市稲毛区宮野木町1-2\n"   // another town than the code's
       "高橋 美咲,100-0000,東京都千代田区丸の内1-1\n"          // a representative code
       "田中 健太,150-0002,東京都渋谷区渋谷2丁目21-1\n"       // a code the list lacks
       "伊藤 直樹,100-0013,東京都千代田区霞ケ関1-3-2\n");       // ケ for the list's が
  const std::string pdf = output("split.pdf"), report = output("split.csv");
  const merge_testing::Run run =
      merge("examples/mailing/labels-a4-21.qv '" + list + "' --postal-list '" + postalList +
            "' --quiet --pdf '" + pdf + "' --report '" + report + "'");
  EXPECT_EQ(run.status, 1) << run.err;
  const std::map<long long, ReportLine> lines = readReport(report);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.at(2).status, "placed");
  EXPECT_EQ(lines.at(2).data, "26300233-30-8-403");
  EXPECT_EQ(lines.at(3).data, "10000131-3-2-503");
  EXPECT_NE(lines.at(4).message.find("does not hold a town area of postal code 263-0023"), std::string::npos)
      << lines.at(4).message;
  EXPECT_NE(lines.at(5).message.find("representative code"), std::string::npos) << lines.at(5).message;
  EXPECT_NE(lines.at(6).message.find("not in the postal-code list"), std::string::npos) << lines.at(6).message;
  // The town area name matches as the address rules compare names: ケ and が alike.
  EXPECT_EQ(lines.at(7).status, "placed") << lines.at(7).message;
  EXPECT_EQ(lines.at(7).data, "10000131-3-2");
  // Both parts are printed as the template's address1 and address2.
  const std::string text = shell("pdftotext '" + pdf + "' - 2>/dev/null");
  EXPECT_NE(text.find("千葉県千葉市稲毛区緑町"), std::string::npos);
  EXPECT_NE(text.find("3丁目30-8 郵便ビル403号"), std::string::npos);

  // The sample list already has address1 and address2: nothing to split.
  const merge_testing::Run refused = merge("examples/mailing/labels-a4-21.qv '" + sampleList() +
                                           "' --postal-list '" + postalList + "' --pdf '" + pdf + "'");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("'address' column"), std::string::npos) << refused.err;
}

}  // namespace

namespace {

// A picture placed again and again is embedded once: a picture file on every label and the
// customer barcode twice on each, across chunks of pages drawn on different threads.
TEST(MergeOutput, PicturePlacedAgainIsEmbeddedOnce) {
  const std::string folder = output("repeat");
  mkdir(folder.c_str(), 0755);
  ASSERT_EQ(barcode01("490123456789", 1, 60, 5, (folder + "/logo.bmp").c_str()), 4);
  std::string text = slurp(source("examples/mailing/labels-a4-21.qv"));
  text += "overlaybmp 20 500 100 680 \"logo.bmp\"\n"
          "yubar01 \"{customer_barcode}\" \"again.bmp\"\n"
          "overlaybmp 250 11 317 688 \"again.bmp\"\n";
  spit(folder + "/repeat.qv", text);
  // Forty copies of the sample list: 1,960 labels on 94 pages, six chunks.
  std::string list = slurp(sampleList());
  const std::string body = list.substr(list.find('\n') + 1);
  for (int i = 1; i < 40; ++i) list += body;
  spit(folder + "/list.csv", list);
  const std::string pdf = folder + "/repeat.pdf";
  const merge_testing::Run run = merge("'" + folder + "/repeat.qv' '" + folder +
                                       "/list.csv' --quiet --jobs 4 --pdf '" + pdf + "'");
  ASSERT_EQ(run.status, 1) << run.err;
  const size_t placed = 49 * 40;
  EXPECT_EQ(imagePlacements(pdf), placed * 3);
  // The 49 distinct customer barcodes of the sample list and the picture file.
  EXPECT_EQ(imageObjects(pdf).size(), 50u);
}

}  // namespace

namespace {

// The progress line: on a terminal (script(1) gives the tool one) rows, pages, rate and time
// left, rewritten in place; none with --quiet, none when standard error is a file.
TEST(MergeOutput, ProgressLineOnlyOnATerminal) {
  if (shell("command -v script").empty()) GTEST_SKIP() << "no script(1) to give the tool a terminal";
  const char *dir = std::getenv("QUORVEL_BUILD_DIR");
  char here[4096];
  const std::string tool = std::string(dir ? dir : (getcwd(here, sizeof here) ? here : ".")) + "/quorvel";
  const std::string pdf = output("progress.pdf");
  auto onTerminal = [&](const std::string &extra) {
    const std::string typescript = output("progress-typescript.txt");
    shell("cd '" + source("") + "' && script -qec \"'" + tool + "' merge examples/mailing/labels-a4-21.qv '" +
          sampleList() + "' --pdf '" + pdf + "' " + extra + "\" '" + typescript + "' >/dev/null 2>&1");
    return slurp(typescript);
  };
  const std::string shown = onTerminal("");
  if (shown.find("quorvel merge:") == std::string::npos)
    GTEST_SKIP() << "script(1) could not run the tool on a terminal: " << shown;
  // Rows done are rows of the list dealt with, placed or skipped.
  EXPECT_NE(shown.find("\r54/54 rows, 3/3 pages, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" rows/s, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" s left"), std::string::npos) << shown;
  const std::string quiet = onTerminal("--quiet");
  EXPECT_EQ(quiet.find("rows/s"), std::string::npos) << quiet;
  const merge_testing::Run toFile = merge("examples/mailing/labels-a4-21.qv '" + sampleList() + "' --pdf '" + pdf + "'");
  EXPECT_EQ(toFile.err.find("rows/s"), std::string::npos) << toFile.err;
}

}  // namespace

namespace {

// The sample list as Japanese spreadsheet programs also save it, code page 932 (found by
// itself or named) and tab-separated, gives the same mailing and the same report.
TEST(MergeOutput, SampleListInCodePage932AndAsTsvGivesTheSameMailing) {
  const std::string utf8Report = output("enc-utf8.csv");
  const std::string utf8Pdf = output("enc-utf8.pdf");
  ASSERT_EQ(merge("examples/mailing/labels-a4-21.qv '" + sampleList() + "' --quiet --pdf '" + utf8Pdf +
                  "' --report '" + utf8Report + "'").status, 1);
  const std::string sjis = output("addresses-sjis.csv");
  shell("iconv -f UTF-8 -t CP932 '" + sampleList() + "' > '" + sjis + "'");
  const std::string tsv = output("addresses.tsv");
  shell("tr ',' '\\t' < '" + sampleList() + "' > '" + tsv + "'");
  struct Case {
    std::string list, options;
  };
  const Case cases[] = {{sjis, ""}, {sjis, "--encoding cp932"}, {tsv, ""}};
  for (const Case &c : cases) {
    const std::string report = output("enc-other.csv"), pdf = output("enc-other.pdf");
    const merge_testing::Run run = merge("examples/mailing/labels-a4-21.qv '" + c.list + "' --quiet " +
                                         c.options + " --pdf '" + pdf + "' --report '" + report + "'");
    EXPECT_EQ(run.status, 1) << c.list << " " << c.options << ": " << run.err;
    EXPECT_TRUE(slurp(report) == slurp(utf8Report)) << c.list << " " << c.options;
    EXPECT_TRUE(slurp(pdf) == slurp(utf8Pdf)) << c.list << " " << c.options;
  }
  // Code page 932 bytes read as UTF-8 stop the list before anything is written.
  const std::string pdf = output("enc-wrong.pdf");
  const merge_testing::Run wrong = merge("examples/mailing/labels-a4-21.qv '" + sjis +
                                         "' --encoding utf-8 --pdf '" + pdf + "'");
  EXPECT_EQ(wrong.status, 2) << wrong.err;
  EXPECT_EQ(slurp(pdf), "");
}

}  // namespace
