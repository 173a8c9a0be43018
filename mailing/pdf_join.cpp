// SPDX-License-Identifier: MIT
#include "pdf_join.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace mailing {
namespace {

// Objects of the joined document that it writes itself.
constexpr long kPagesObject = 1;
constexpr long kCatalogObject = 2;
constexpr long kInfoObject = 3;
constexpr long kFirstFreeObject = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isDelimiter(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '/' || c == '[' || c == ']' ||
         c == '<' || c == '>' || c == '(' || c == ')' || c == '%' || c == '\f' || c == '\0';
}

// The number of "N 0 R" at text[at], with the index past it; -1 when there is none there.
long referenceAt(const std::string &text, size_t at, size_t &end) {
  if (at > 0 && !isDelimiter(text[at - 1])) return -1;
  size_t i = at;
  long number = 0;
  while (i < text.size() && isDigit(text[i]) && number < 100000000) number = number * 10 + (text[i++] - '0');
  if (i == at || i + 4 > text.size() || text.compare(i, 3, " 0 ") != 0) return -1;
  i += 3;
  if (text[i] != 'R' || (i + 1 < text.size() && !isDelimiter(text[i + 1]))) return -1;
  end = i + 1;
  return number;
}

// Object references renumbered through map; false when one names an object not in it.
bool renumber(const std::string &text, const std::map<long, long> &map, std::string &out) {
  out.clear();
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    size_t end = 0;
    const long number = isDigit(text[i]) ? referenceAt(text, i, end) : -1;
    if (number < 0) {
      out += text[i++];
      continue;
    }
    auto found = map.find(number);
    if (found == map.end()) return false;
    out += std::to_string(found->second) + " 0 R";
    i = end;
  }
  return true;
}

// The number after key in the text (as in "/Root 12 0 R"), or -1.
long referenceAfter(const std::string &text, const char *key, size_t from = 0, size_t to = std::string::npos) {
  const size_t at = text.find(key, from);
  if (at == std::string::npos || at >= to) return -1;
  size_t i = at + std::strlen(key);
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = 0;
  return referenceAt(text, i, end);
}

// "D:YYYYMMDDHHmmSSZ" from "YYYY-MM-DDThh:mm:ssZ", or "" when it is not that.
std::string pdfDate(const std::string &iso) {
  if (iso.size() != 20 || iso[4] != '-' || iso[7] != '-' || iso[10] != 'T' || iso[19] != 'Z') return "";
  std::string digits;
  for (char c : iso)
    if (isDigit(c)) digits += c;
  return digits.size() == 14 ? "D:" + digits + "Z" : "";
}

// A PDF literal string: backslashes and parentheses escaped.
std::string pdfString(const std::string &text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out + ")";
}

// An image object's identity for sharing: its dictionary with the number of its length
// object left out, and its stream's bytes.  Only images whose one reference is their
// length qualify, so that two images with the same key are the same picture.
bool pictureKeyOf(const std::string &d, size_t from, size_t to, std::string &key) {
  const size_t stream = d.find(">>\nstream\n", from);
  if (stream == std::string::npos || stream >= to) return false;
  const std::string dict = d.substr(from, stream - from);
  if (dict.find("/Subtype /Image") == std::string::npos) return false;
  const size_t obj = dict.find(" obj");
  if (obj == std::string::npos) return false;
  key.clear();
  int references = 0;
  for (size_t i = obj + 4; i < dict.size();) {
    size_t end = 0;
    if (isDigit(dict[i]) && referenceAt(dict, i, end) >= 0) {
      key += "R";
      ++references;
      i = end;
    } else {
      key += dict[i++];
    }
  }
  if (references != 1 || dict.find("/Length") == std::string::npos ||
      referenceAfter(dict, "/Length") < 0)
    return false;
  const size_t end = d.rfind("endstream", to);
  if (end == std::string::npos || end < stream) return false;
  key.append(d, stream, end - stream);
  return true;
}

}  // namespace

bool PdfJoiner::pictureKey(const std::string &d, size_t from, size_t to, std::string &key) const {
  return pictureKeyOf(d, from, to, key);
}

PdfJoiner::PdfJoiner(Writer writer, std::string title, std::string creationDate)
    : writer_(std::move(writer)), title_(std::move(title)), creationDate_(std::move(creationDate)),
      offsets_(kFirstFreeObject) {
  put("%PDF-1.5\n%\xB5\xED\xAE\xFB\n");
}

bool PdfJoiner::put(const char *data, size_t length) {
  if (failed_) return false;
  if (length && !writer_(reinterpret_cast<const unsigned char *>(data), length)) failed_ = true;
  written_ += length;
  return !failed_;
}

bool PdfJoiner::put(const std::string &text) { return put(text.data(), text.size()); }

bool PdfJoiner::startObject(long number) {
  if (number < kFirstFreeObject) offsets_.setEarly(number, written_);
  else if (!offsets_.add(number, written_)) failed_ = true;
  return put(std::to_string(number) + " 0 obj\n");
}

bool PdfJoiner::append(const std::string &d, std::string &error) {
  auto bad = [&](const char *why) {
    error = std::string("a drawn part of the document is not usable: ") + why;
    return false;
  };
  // The cross-reference table: "xref", "0 N", then N entries of 20 bytes.
  const size_t startxref = d.rfind("startxref");
  if (startxref == std::string::npos) return bad("no startxref");
  const size_t xref = static_cast<size_t>(std::strtoull(d.c_str() + startxref + 9, nullptr, 10));
  if (xref >= d.size() || d.compare(xref, 5, "xref\n") != 0) return bad("no cross-reference table");
  const char *p = d.c_str() + xref + 5;
  char *next = nullptr;
  const long first = std::strtol(p, &next, 10);
  const long count = std::strtol(next, &next, 10);
  if (first != 0 || count < 2 || *next != '\n') return bad("not one cross-reference section");
  const size_t entries = static_cast<size_t>(next + 1 - d.c_str());
  if (entries + static_cast<size_t>(count) * 20 > d.size()) return bad("a short cross-reference table");
  std::vector<std::pair<size_t, long>> objects;  // offset, number
  for (long n = 1; n < count; ++n) {
    const char *entry = d.c_str() + entries + static_cast<size_t>(n) * 20;
    if (entry[17] != 'n') continue;
    objects.push_back({static_cast<size_t>(std::strtoull(entry, nullptr, 10)), n});
  }
  const size_t trailer = d.find("trailer", entries);
  if (trailer == std::string::npos) return bad("no trailer");
  const long root = referenceAfter(d, "/Root", trailer);
  const long info = referenceAfter(d, "/Info", trailer);
  std::sort(objects.begin(), objects.end());

  // Each object's text runs from its offset to the next object (or the table).
  std::map<long, std::pair<size_t, size_t>> spans;
  for (size_t i = 0; i < objects.size(); ++i) {
    const size_t end = i + 1 < objects.size() ? objects[i + 1].first : xref;
    if (objects[i].first >= end || end > d.size()) return bad("objects out of order");
    spans[objects[i].second] = {objects[i].first, end};
  }
  auto textOf = [&](long n) {
    auto s = spans.find(n);
    return s == spans.end() ? std::string() : d.substr(s->second.first, s->second.second - s->second.first);
  };
  const std::string catalog = textOf(root);
  const long pagesRoot = referenceAfter(catalog, "/Pages");
  const std::string pagesText = textOf(pagesRoot);
  const size_t kids = pagesText.find("/Kids");
  if (pagesRoot < 0 || kids == std::string::npos) return bad("no page tree");
  std::vector<long> pages;
  for (size_t i = pagesText.find('[', kids) + 1; i < pagesText.size() && pagesText[i] != ']'; ++i) {
    size_t end = 0;
    const long n = isDigit(pagesText[i]) ? referenceAt(pagesText, i, end) : -1;
    if (n < 0) continue;
    pages.push_back(n);
    i = end - 1;
  }
  if (pages.empty()) return bad("no pages");

  // New numbers: the page tree becomes the joined one; catalog and information go.
  std::map<long, long> map;
  map[pagesRoot] = kPagesObject;
  // Pictures already in the joined document are not written again: their references go to
  // the earlier copy.
  std::map<long, std::string> newPictures;  // this chunk's first copies, by old number
  for (const auto &object : objects) {
    const auto span = spans[object.second];
    std::string key;
    if (!pictureKey(d, span.first, span.second, key)) continue;
    const long known = pictures_.find(key);
    if (known >= 0) {
      map[object.second] = known;
      continue;
    }
    bool sameInChunk = false;
    for (const auto &earlier : newPictures) {
      if (earlier.second == key) {
        map[object.second] = -earlier.first;  // settled below, once the first has its number
        sameInChunk = true;
        break;
      }
    }
    if (!sameInChunk) newPictures[object.second] = key;
  }
  const long firstNumber = offsets_.next();
  long nextNumber = firstNumber;
  for (const auto &object : objects) {
    if (object.second == root || object.second == info || object.second == pagesRoot) continue;
    if (map.count(object.second)) continue;
    map[object.second] = nextNumber++;
  }
  for (auto &entry : map)
    if (entry.second < 0) entry.second = map[-entry.second];
  for (auto &picture : newPictures) pictures_.remember(std::move(picture.second), map[picture.first]);
  for (long page : pages) {
    auto found = map.find(page);
    if (found == map.end()) return bad("a page that is not an object");
    pageObjects_.push_back(found->second);
  }

  std::string rewritten;
  std::vector<bool> written(static_cast<size_t>(nextNumber - firstNumber), false);
  for (const auto &object : objects) {
    auto found = map.find(object.second);
    if (object.second == root || object.second == info || object.second == pagesRoot) continue;
    // A picture that maps to an object written before (in an earlier document or earlier in
    // this one) is a copy: left out.
    if (found->second < firstNumber || written[static_cast<size_t>(found->second - firstNumber)]) continue;
    written[static_cast<size_t>(found->second - firstNumber)] = true;
    const auto span = spans[object.second];
    // The object's header "N 0 obj", its dictionary (renumbered) and any stream as it is.
    const size_t body = d.find("obj", span.first);
    if (body == std::string::npos || body >= span.second) return bad("an object without its header");
    const size_t bodyStart = body + 3;
    size_t stream = d.find(">>\nstream\n", bodyStart);
    size_t textEnd = stream != std::string::npos && stream < span.second ? stream + 2 : span.second;
    if (!renumber(d.substr(bodyStart, textEnd - bodyStart), map, rewritten))
      return bad("a reference to a missing object");
    if (!startObject(found->second) || !put(rewritten.data() + (rewritten[0] == '\n' ? 1 : 0),
                                            rewritten.size() - (rewritten[0] == '\n' ? 1 : 0)) ||
        !put(d.data() + textEnd, span.second - textEnd)) {
      error = "cannot write the document";
      return false;
    }
  }
  return true;
}

bool PdfJoiner::finish(std::string &error) {
  std::string kids;
  for (size_t i = 0; i < pageObjects_.size(); ++i)
    kids += std::to_string(pageObjects_[i]) + (i % 10 == 9 ? " 0 R\n" : " 0 R ");
  startObject(kPagesObject);
  put("<< /Type /Pages\n   /Kids [ " + kids + "]\n   /Count " + std::to_string(pageObjects_.size()) +
      "\n>>\nendobj\n");
  startObject(kCatalogObject);
  put("<< /Type /Catalog\n   /Pages 1 0 R\n>>\nendobj\n");
  startObject(kInfoObject);
  std::string info = "<< /Creator (quorvel)\n";
  if (!title_.empty()) info += "   /Title " + pdfString(title_) + "\n";
  const std::string date = pdfDate(creationDate_);
  if (!date.empty()) info += "   /CreationDate (" + date + ")\n";
  put(info + ">>\nendobj\n");
  const uint64_t xref = written_;
  if (!failed_ && !offsets_.write([this](const char *data, size_t length) { return put(data, length); }))
    failed_ = true;
  put("trailer\n<< /Size " + std::to_string(offsets_.next()) + "\n   /Root 2 0 R\n   /Info 3 0 R\n>>\nstartxref\n" +
      std::to_string(xref) + "\n%%EOF\n");
  if (failed_) error = "cannot write the document";
  return !failed_;
}

}  // namespace mailing
