// SPDX-License-Identifier: MIT
#include "postal_list.h"

#include <cstring>

namespace quorvel {
namespace lists {
namespace {

// Reads a postal-code list through CsvReader and makes one PostalEntry of each listed town area.
// PostalListReader::next checks a row's width and postal code, then joins the rows that follow for
// as long as the town name has an unclosed bracket. Only the joined name goes to settleTownName,
// which separates the name from its bracketed notes, collects the 丁目 ranges and recognises the
// phrases that stand for a whole municipality. A fault is kept in error_, and next returns false
// from then on.
constexpr size_t kColumns = 15;
// Columns of a row, counted from 0.
constexpr size_t kLocalCode = 0, kPostalCode = 2, kPrefecture = 6, kCity = 7, kTown = 8;

const char kRepresentative[] = "以下に掲載がない場合";
const char kWholeMunicipality[] = "一円";
const char kNumberFollows[] = "の次に番地がくる場合";
const char kOpen[] = "（", kClose[] = "）";

size_t count(const std::string &text, const char *what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// More brackets opened than closed: the name goes on in the next row.
bool isOpen(const std::string &name) {
  // Full-width and ASCII brackets are counted together, so a name opened with one kind may be
  // closed with the other.
  return count(name, kOpen) + count(name, "(") > count(name, kClose) + count(name, ")");
}

bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isPostalCode(const std::string &text) {
  if (text.size() != 7) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A decimal number in ASCII or full-width digits at `at`; -1 when there is none.
int readNumber(const std::string &text, size_t &at) {
  // Starting at -1 keeps "no digits" apart from the number 0.
  long value = -1;
  while (at < text.size()) {
    int digit;
    if (text[at] >= '0' && text[at] <= '9') {
      digit = text[at] - '0';
      at += 1;
    } else if (text.compare(at, 2, "\xEF\xBC") == 0 && at + 2 < text.size() &&
               static_cast<unsigned char>(text[at + 2]) >= 0x90 &&
               static_cast<unsigned char>(text[at + 2]) <= 0x99) {
      // Full-width digits are the three bytes EF BC 90 to EF BC 99, so "２１" gives 2, then 2 * 10 +
      // 1 = 21.
      digit = static_cast<unsigned char>(text[at + 2]) - 0x90;  // ０ ... ９
      at += 3;
    } else {
      break;
    }
    value = (value < 0 ? 0 : value) * 10 + digit;
    // The cap keeps a long run of digits from overflowing; larger numbers all read as 100000.
    if (value > 100000) value = 100000;
  }
  return static_cast<int>(value);
}

bool skip(const std::string &text, size_t &at, const char *word) {
  // On a mismatch at stays where it was, so callers can try several words in turn at the same
  // place.
  if (text.compare(at, std::strlen(word), word) != 0) return false;
  at += std::strlen(word);
  return true;
}

// 丁目 ranges in a note: items "N丁目" or "N～M丁目", separated by "、".
void readChomeRanges(const std::string &note, std::vector<ChomeRange> &ranges) {
  size_t start = 0;
  while (start <= note.size()) {
    size_t end = note.find("、", start);
    if (end == std::string::npos) end = note.size();
    const std::string item = note.substr(start, end - start);
    size_t at = 0;
    const int first = readNumber(item, at);
    int last = first;
    if (first >= 0 && (skip(item, at, "～") || skip(item, at, "〜") || skip(item, at, "-")))
      last = readNumber(item, at);
    // "１～３丁目、５丁目" gives {1, 3} and {5, 5}. An item without a number, with a missing or smaller
    // upper end, or without 丁目 after the number adds nothing.
    if (first >= 0 && last >= first && skip(item, at, "丁目")) ranges.push_back({first, last});
    start = end + std::strlen("、");
  }
}

}  // namespace

void settleTownName(PostalEntry &entry) {
  const std::string &listed = entry.townAsListed;
  entry.representative = listed == kRepresentative;
  entry.town.clear();
  entry.chome.clear();
  if (entry.representative) return;
  // The name outside brackets; what is inside them are notes.
  int depth = 0;
  std::string note;
  for (size_t at = 0; at < listed.size();) {
    if (skip(listed, at, kOpen) || skip(listed, at, "(")) {
      if (depth++ > 0) note += "（";
      continue;
    }
    if (skip(listed, at, kClose) || skip(listed, at, ")")) {
      // Ranges are read only when the outermost bracket closes; inner brackets stay in the note as
      // full-width ones. A closing bracket with none open is dropped.
      if (depth > 0 && --depth == 0) {
        readChomeRanges(note, entry.chome);
        note.clear();
      } else if (depth > 0) {
        note += "）";
      }
      continue;
    }
    (depth > 0 ? note : entry.town) += listed[at++];
  }
  // The phrase is cut from a copy, so a name that ends in neither phrase leaves entry.town as the
  // loop above built it.
  std::string name = entry.town;
  if (endsWith(name, kNumberFollows))
    name.erase(name.size() - std::strlen(kNumberFollows));
  else if (endsWith(name, kWholeMunicipality))
    name.erase(name.size() - std::strlen(kWholeMunicipality));
  else
    return;
  // "境町の次に番地がくる場合" in 猿島郡境町, "利島村一円" in 利島村: the number follows the
  // municipality; a name of its own before the phrase is the town area.
  if (name.empty() || endsWith(entry.city, name)) {
    entry.followsCity = true;
    entry.town.clear();
  } else {
    entry.town = name;
  }
}

// rows_ takes its options when it is constructed, so the lambda builds them inside the
// initialiser; delimiter and quoting keep their defaults, a comma and quotes on.
PostalListReader::PostalListReader(ListEncoding encoding) : rows_([&] {
    CsvOptions options;
    options.encoding = encoding;
    return options;
  }()) {}

bool PostalListReader::open(const std::string &path) {
  if (rows_.openFile(path)) return true;
  error_ = rows_.error();
  return false;
}

void PostalListReader::openText(const std::string &text) { rows_.openText(text); }

// Always returns false, so that a check can store its message and leave in one statement.
bool PostalListReader::fail(long line, const std::string &message) {
  error_ = "line " + std::to_string(line) + ": " + message;
  return false;
}

bool PostalListReader::next(PostalEntry &entry) {
  if (!error_.empty()) return false;
  CsvRow row;
  if (!rows_.next(row)) {
    // At the normal end of the list this copies an empty string, so an empty error_ tells the end
    // from a fault.
    error_ = rows_.error();
    return false;
  }
  auto checkRow = [this](const CsvRow &r) {
    if (r.fields.size() != kColumns)
      return fail(r.firstLine, std::to_string(r.fields.size()) +
                                   " columns, where a postal-code list row has 15");
    if (!isPostalCode(r.fields[kPostalCode]))
      return fail(r.firstLine, "'" + r.fields[kPostalCode] + "' is not a 7-digit postal code");
    return true;
  };
  if (!checkRow(row)) return false;
  // Starting from a new entry drops what the caller's last row left behind; settleTownName sets
  // followsCity but does not clear it.
  entry = PostalEntry();
  entry.localCode = row.fields[kLocalCode];
  entry.postalCode = row.fields[kPostalCode];
  entry.prefecture = row.fields[kPrefecture];
  entry.city = row.fields[kCity];
  entry.townAsListed = row.fields[kTown];
  entry.firstLine = row.firstLine;
  entry.lastLine = row.lastLine;
  // A long name goes on in the rows that follow, with the same postal code.
  while (isOpen(entry.townAsListed)) {
    CsvRow more;
    if (!rows_.next(more)) {
      if (!rows_.error().empty()) {
        error_ = rows_.error();
        return false;
      }
      return fail(entry.firstLine, "the list ends inside the town area name that starts here (" +
                                       entry.townAsListed + ")");
    }
    if (!checkRow(more)) return false;
    // A changed postal code means that the bracket was never closed, and joining on would swallow
    // the next entry.
    if (more.fields[kPostalCode] != entry.postalCode)
      return fail(more.firstLine, "the town area name that starts on line " +
                                      std::to_string(entry.firstLine) +
                                      " has no closing bracket before postal code " +
                                      more.fields[kPostalCode]);
    // The pieces are joined without a separator: "甲（１丁目、" and "２丁目）" become "甲（１丁目、２丁目）", which
    // closes the bracket and ends the loop.
    entry.townAsListed += more.fields[kTown];
    entry.lastLine = more.lastLine;
  }
  settleTownName(entry);
  return true;
}

}  // namespace lists
}  // namespace quorvel
