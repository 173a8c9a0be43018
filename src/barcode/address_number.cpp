// SPDX-License-Identifier: MIT
// The address number rules, applied in one pass over part B:
//  - lower-case letters count as capitals; & / . and the middle dot are deleted;
//  - kanji numerals directly before 丁目 丁 番地 番 号 地割 線 の ノ become Arabic digits;
//  - an F directly after a digit is a floor mark, like 階;
//  - digits, hyphens and letters standing alone are kept; every run of anything else that
//    stands before a kept character becomes one hyphen, and at the end it goes;
//  - hyphens next to each other are one, a hyphen at the start goes, and a hyphen directly
//    before or after a letter goes, so that the letter joins its numbers.
// The result is then cut to the 13 positions that follow the postal code.
#include "barcode/address_number.h"

#include <cstring>

#include "barcode/address_signs.h"

namespace quorvel {
namespace {

constexpr int kPostalDigits = 7;
constexpr int kNumberPositions = 13;  // 20 data positions after the 7 postal digits

// A character of part B that the deleting rule leaves, with what it means.  Small enough
// to travel in registers.
struct Item {
  const char *next;   // the byte after it
  Sign sign;
  unsigned char value;
  bool end;           // the end of the text, or bytes that are no character
  bool invalid;       // the latter
  bool afterDeleted;  // deleted characters were skipped to reach it
};

// The next character at or after `at` that is not deleted.
template <TextEncoding encoding>
inline Item nextItem(const char *at) {
  bool skipped = false;
  for (;;) {
    const TextCharacter c = readTextCharacter(encoding, at);
    if (c.length <= 0) return {at, Sign::other, 0, true, c.length < 0, skipped};
    const CharacterSign s = signOf(c.value);
    if (s.sign != Sign::deleted) return {at + c.length, s.sign, s.value, false, false, skipped};
    skipped = true;
    at += c.length;
  }
}

// Collects the address number into the 13 positions and counts what does not fit.
class NumberWriter {
 public:
  explicit NumberWriter(char *text) : text_(text) {}

  void keep(char c, bool letter) {
    if (pendingOther_ || pendingWritten_) {
      if (emitted_ > 0 && !lastLetter_ && !letter) put('-', false);
      pendingOther_ = pendingWritten_ = false;
    }
    put(c, letter);
  }
  void otherCharacter() { pendingOther_ = true; }
  void writtenHyphen() { pendingWritten_ = true; }

  // A hyphen written at the very end stays; a run of other characters there goes.
  void finish() {
    if (pendingWritten_ && emitted_ > 0 && !lastLetter_) put('-', false);
    text_[length_] = '\0';
  }

  int emitted() const { return emitted_; }
  int lost() const { return lost_; }
  int length() const { return length_; }

 private:
  // A letter takes two positions, a control code and a digit; when only one is left the
  // control code takes it and the digit is dropped by the encoder.
  void put(char c, bool letter) {
    ++emitted_;
    lastLetter_ = letter;
    if (positions_ < kNumberPositions) {
      text_[length_++] = c;
      positions_ += letter ? 2 : 1;
    } else {
      ++lost_;
    }
  }

  char *text_;
  int length_ = 0;
  int positions_ = 0;
  int emitted_ = 0;
  int lost_ = 0;
  bool lastLetter_ = false;
  bool pendingOther_ = false;
  bool pendingWritten_ = false;
};

// The value of a kanji number with 十 百 千 (each at most once, largest first, each
// with an optional multiplier digit 一 ... 九, then an optional unit digit), or -1.
template <TextEncoding encoding>
int kanjiNumberValue(const char *run, const char *runEnd) {
  int total = 0;
  int pending = -1;
  int lastMultiplier = 10000;
  for (const char *p = run; p < runEnd;) {
    const Item item = nextItem<encoding>(p);
    p = item.next;
    if (item.value <= 9) {
      if (pending >= 0 || item.value == 0) return -1;
      pending = item.value;
      continue;
    }
    const int multiplier = item.value == kTen ? 10 : item.value == kHundred ? 100 : 1000;
    if (multiplier >= lastMultiplier) return -1;
    total += (pending >= 0 ? pending : 1) * multiplier;
    pending = -1;
    lastMultiplier = multiplier;
  }
  return total + (pending >= 0 ? pending : 0);
}

// Whether `item` starts one of the words that kanji numbers stand before: 丁目 丁 番地 番
// 号 線 の ノ (each told by its first character), or 地割.
template <TextEncoding encoding>
bool startsNumberWord(const Item &item) {
  if (item.end) return false;
  if (item.sign == Sign::numberWord) return true;
  if (item.sign != Sign::chi) return false;
  const Item next = nextItem<encoding>(item.next);
  return !next.end && next.sign == Sign::wari;
}

// A run of kanji numerals that starts with `first` (read at `run`).  Before a word that
// numbers stand before it becomes Arabic digits: read as a number when it holds 十 百 千,
// digit by digit otherwise.  Anywhere else, or when it is no number, it stays kanji.
// Returns the byte after the run.
template <TextEncoding encoding>
const char *kanjiNumeralRun(const char *run, const Item &first, NumberWriter &out) {
  const char *runEnd = first.next;
  bool multipliers = first.value > 9;
  Item follower = nextItem<encoding>(runEnd);
  while (!follower.end && follower.sign == Sign::numeral) {
    multipliers = multipliers || follower.value > 9;
    runEnd = follower.next;
    follower = nextItem<encoding>(runEnd);
  }
  if (!startsNumberWord<encoding>(follower)) {
    out.otherCharacter();
    return runEnd;
  }
  if (!multipliers) {
    for (const char *p = run; p < runEnd;) {
      const Item item = nextItem<encoding>(p);
      out.keep(static_cast<char>('0' + item.value), false);
      p = item.next;
    }
    return runEnd;
  }
  const int value = kanjiNumberValue<encoding>(run, runEnd);
  if (value < 0) {
    out.otherCharacter();
    return runEnd;
  }
  char digits[5];
  int count = 0;
  for (int v = value; v > 0 || count == 0; v /= 10) digits[count++] = static_cast<char>('0' + v % 10);
  while (count > 0) out.keep(digits[--count], false);
  return runEnd;
}

}  // namespace

bool postalCodeDigits(TextEncoding encoding, const char *postalCode, char (&digits)[8]) {
  if (!postalCode) return false;
  int count = 0;
  int characters = 0;
  for (const char *p = postalCode;; ++characters) {
    const TextCharacter c = readTextCharacter(encoding, p);
    if (c.length == 0) break;
    if (c.length < 0) return false;
    p += c.length;
    const CharacterSign s = signOf(c.value);
    if (s.sign == Sign::digit && count < kPostalDigits) {
      digits[count++] = static_cast<char>('0' + s.value);
      continue;
    }
    // The one hyphen a postal code may have, after its third digit.
    const bool hyphen = s.sign == Sign::hyphen || s.sign == Sign::longVowel;
    if (!(hyphen && characters == 3 && count == 3)) return false;
  }
  digits[count] = '\0';
  return count == kPostalDigits;
}

namespace {

// The rules over part B, in one pass, for text of one encoding.
template <TextEncoding encoding>
AddressDataOutcome extract(const char (&postal)[8], const char *partB, AddressData &data) {

  std::memcpy(data.text, postal, kPostalDigits);
  NumberWriter out(data.text + kPostalDigits);
  bool nonBlank = false;
  Sign previous = Sign::blank;
  bool previousLetter = false;
  for (const char *p = partB;;) {
    // One pass reads the whole text, checking it on the way: looking ahead only ever stops
    // early at bytes that are no character, which this loop then reaches.
    const Item item = nextItem<encoding>(p);
    if (item.invalid) return AddressDataOutcome::invalidText;
    nonBlank = nonBlank || item.afterDeleted;
    if (item.end) break;
    const char *after = item.next;
    bool letter = false;
    switch (item.sign) {
      case Sign::digit:
        out.keep(static_cast<char>('0' + item.value), false);
        break;
      case Sign::letter:
        if (item.value == 'F' && previous == Sign::digit) {  // a floor: 2F is 2階
          out.otherCharacter();
          break;
        }
        letter = true;
        if (!previousLetter) {
          const Item following = nextItem<encoding>(after);
          if (following.end || following.sign != Sign::letter) {
            out.keep(static_cast<char>(item.value), true);
            break;
          }
        }
        out.otherCharacter();  // one of a run of letters
        break;
      case Sign::hyphen:
        out.writtenHyphen();
        break;
      case Sign::longVowel:
        if (previous == Sign::digit)
          out.writtenHyphen();
        else
          out.otherCharacter();
        break;
      case Sign::numeral:
        after = kanjiNumeralRun<encoding>(p, item, out);
        break;
      default:
        out.otherCharacter();
        break;
    }
    nonBlank = nonBlank || item.sign != Sign::blank;
    previous = item.sign;
    previousLetter = letter;
    p = after;
  }
  out.finish();
  if (nonBlank && out.emitted() == 0) return AddressDataOutcome::nothingExtracted;
  data.length = kPostalDigits + out.length();
  data.lostCharacters = out.lost();
  return AddressDataOutcome::made;
}

}  // namespace

AddressDataOutcome addressDataFromPartB(TextEncoding encoding, const char *postalCode,
                                        const char *partB, AddressData &data) {
  char postal[8];
  if (!postalCodeDigits(encoding, postalCode, postal)) return AddressDataOutcome::invalidPostalCode;
  if (!partB) return AddressDataOutcome::invalidText;
  return encoding == TextEncoding::utf8 ? extract<TextEncoding::utf8>(postal, partB, data)
                                        : extract<TextEncoding::cp932>(postal, partB, data);
}

int addressDataResult(AddressDataOutcome outcome, const AddressData &data) {
  switch (outcome) {
    case AddressDataOutcome::made: return data.lostCharacters;
    case AddressDataOutcome::invalidPostalCode: return -2;
    case AddressDataOutcome::invalidText: return -3;
    case AddressDataOutcome::nothingExtracted: return -4;
    case AddressDataOutcome::townNotFound: return -5;
  }
  return -3;
}

}  // namespace quorvel
