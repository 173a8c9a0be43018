// SPDX-License-Identifier: MIT
#include "cmd_address_data.h"

#include <cstdio>
#include <cstring>

#include "postal_list.h"
#include "quorvel.h"

namespace {

using quorvel::lists::PostalEntry;
using quorvel::lists::PostalListReader;

// Returns 1, the exit status for refused input, so that callers can print and leave in one return
// statement. Wrong usage goes through usageError instead.
int refuse(const char *command, const std::string &message) {
  std::fprintf(stderr, "quorvel %s: %s\n", command, message.c_str());
  return 1;
}

// The text must not be null, as it is appended to a std::string.
std::string quoted(const char *text) { return std::string("'") + text + "'"; }

// Whether the text is valid UTF-8, asked of the library itself.
bool isUtf8(const char *text) {
  char data[QUORVEL_ADDRESS_DATA_SIZE];
  // The fixed postal code is well formed, so -3 can only be about the text. Other failures, such
  // as a text without any number, still count as valid UTF-8.
  return yubardata01u("1000001", text, data, sizeof data) != -3;
}

// The message for a refusing result of the yubardata functions.
std::string refusal(int result, const AddressRequest &r, const char *town) {
  switch (result) {
    case -2:
      return "postal code " + quoted(r.postal) +
             " is not 7 digits (write it as 2630023 or 263-0023)";
    case -3:
      // The result does not tell which of the two texts is malformed, so the address is tested by
      // itself and the town name is blamed only when the address passes.
      if (!isUtf8(r.address)) return "the address is not valid UTF-8 text";
      return "the town area name is not valid UTF-8 text";
    case -4:
      return "nothing in the address belongs in the barcode data (no number, hyphen or "
             "letter standing alone after the town area name)";
    case -5:
      // Also keeps a null town away from quoted().
      if (!town || !*town) return "the town area name is empty";
      return "the town area name " + quoted(town) + " is not in the address";
    default:
      return "no data (result " + std::to_string(result) + ")";
  }
}

// The first number of the address number (the 丁目 where the town has them), or -1.
int firstNumber(const std::string &data) {
  // Reading starts at index 7, after the postal digits, and stops at the first character that is
  // not a digit: 26300233-1-1 gives 3. The -1 stays when no digit follows, as in 2630023, which
  // keeps "no number" apart from a number 0.
  int value = -1;
  for (size_t i = 7; i < data.size() && data[i] >= '0' && data[i] <= '9'; ++i)
    value = (value < 0 ? 0 : value) * 10 + (data[i] - '0');
  return value;
}

// Ranges are joined by commas and a range of one number is written once: 1 to 3 and 5 to 5 give
// "1-3, 5丁目".
std::string chomeList(const PostalEntry &e) {
  std::string text;
  for (const auto &r : e.chome)
    text += (text.empty() ? "" : ", ") + std::to_string(r.first) +
            (r.last != r.first ? "-" + std::to_string(r.last) : "");
  return text + "丁目";
}

// The postal-code list's entries for the postal code of the request.
int entriesOf(const char *command, const AddressRequest &r, const std::string &postal,
              std::vector<PostalEntry> &entries) {
  PostalListReader list;
  if (!list.open(r.postalList)) return refuse(command, list.error());
  PostalEntry entry;
  // The reading goes on after a match, because several entries can carry the same postal code.
  while (list.next(entry))
    if (entry.postalCode == postal) entries.push_back(entry);
  // The loop also ends when reading fails. This has to be asked before the check for no entries,
  // or a broken list would be reported as a postal code that is missing from it.
  if (!list.error().empty())
    return refuse(command, "postal-code list " + quoted(r.postalList) + ", " + list.error());
  if (entries.empty())
    return refuse(command, "postal code " + postal + " is not in the postal-code list " +
                               quoted(r.postalList));
  return 0;
}

// Finds the town area of the postal code in the address through the list, and makes the
// data from what follows it.
int dataThroughList(const char *command, const AddressRequest &r, const std::string &postal,
                    std::string &data, int &result) {
  std::vector<PostalEntry> entries;
  if (const int status = entriesOf(command, r, postal, entries)) return status;
  // Points into entries, which must not grow or be reordered from here on.
  const PostalEntry *best = nullptr;
  std::string bestName;
  char made[QUORVEL_ADDRESS_DATA_SIZE];
  bool representative = false;
  for (const PostalEntry &e : entries) {
    // A representative entry offers no town name to search for. It is only remembered, to explain
    // the refusal if no other entry matches.
    if (e.representative) {
      representative = true;
      continue;
    }
    const std::string name = e.followsCity ? e.city : e.town;
    // Each candidate name is tried on the whole address. Only -5 means that the name is not there;
    // another negative result still counts as a match, so that the user hears what is wrong with
    // the address.
    const int got = yubardata02u(r.postal, r.address, name.c_str(), made, sizeof made);
    // The longest name found is the most particular entry.
    if (got != -5 && (!best || name.size() > bestName.size())) {
      best = &e;
      bestName = name;
      // result and data are kept together for the best entry, and data is a copy because the next
      // candidate reuses made.
      result = got;
      data = got >= 0 ? made : "";
    }
  }
  if (!best) {
    if (representative)
      return refuse(command, "postal code " + postal +
                                 " is a representative code (以下に掲載がない場合 in the list): "
                                 "no customer barcode is printed for it");
    std::string names;
    for (const PostalEntry &e : entries)
      names += (names.empty() ? "" : ", ") + (e.followsCity ? e.city : e.town);
    return refuse(command, "the address does not hold the town area of postal code " + postal +
                               " (" + names + ")");
  }
  // Checked after the search, so the message names the town area that was matched.
  if (result < 0) return refuse(command, refusal(result, r, bestName.c_str()));
  if (!best->chome.empty()) {
    // An entry with chome ranges covers only those numbers. With a range of 1 to 3, the data
    // 26300235-1 gives 5 and is refused. Without a number chome is -1, which lies below such a
    // range and is reported as "no 丁目".
    const int chome = firstNumber(data);
    bool covered = false;
    for (const auto &range : best->chome) covered = covered || (chome >= range.first && chome <= range.last);
    if (!covered)
      return refuse(command, "postal code " + postal + " covers " + best->town + " " +
                                 chomeList(*best) + "; the address is in " +
                                 (chome < 0 ? std::string("no 丁目") : std::to_string(chome) + "丁目"));
  }
  return 0;
}

// Whether UTF-8 text holds nothing but blanks (spaces, tabs, ideographic spaces).
bool isBlank(const char *text) {
  // Empty text counts as blank. The ideographic space takes three bytes in UTF-8, and strncmp
  // stops at the terminator, so text that ends within such a sequence is not read beyond its end.
  for (const char *p = text; *p;) {
    if (*p == ' ' || *p == '\t')
      ++p;
    else if (std::strncmp(p, "\xE3\x80\x80", 3) == 0)
      p += 3;
    else
      return false;
  }
  return true;
}

}  // namespace

// The handlers hold a reference to request, so it must outlive the returned options. A handler
// returns an empty string to accept its value, or the message that refuses it.
std::vector<CommandOption> addressOptions(AddressRequest &request, bool postalAndAddress) {
  std::vector<CommandOption> options = {
      {"town", true, [&request](const char *value) -> std::string {
         // The value is stored before the other option is looked at, and the handler of
         // --postal-list does the same. Whichever comes second finds the first one set, so the
         // order on the command line does not matter.
         request.town = value;
         return request.postalList ? "--town and --postal-list cannot go together" : "";
       }},
      {"postal-list", true, [&request](const char *value) -> std::string {
         request.postalList = value;
         return request.town ? "--town and --postal-list cannot go together" : "";
       }},
  };
  if (postalAndAddress) {
    options.push_back({"postal", true, [&request](const char *value) -> std::string {
                         request.postal = value;
                         return "";
                       }});
    options.push_back({"address", true, [&request](const char *value) -> std::string {
                         request.address = value;
                         return "";
                       }});
  }
  return options;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which leaves one per
// character: 緑町 is 6 bytes and counts as 2.
size_t characterCount(const std::string &utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Blank addresses are refused first, then the data comes either through the postal-code list or
// straight from the library. Both ways end with a result that is zero or positive, which the notes
// at the end rely on.
int makeAddressData(const char *command, const AddressRequest &r, std::string &data) {
  // Commands that take --postal and --address as options can arrive here with only one of them.
  if (!r.postal || !r.address) return usageError(command, "expected a postal code and an address");
  char made[QUORVEL_ADDRESS_DATA_SIZE];
  // The library gives the postal code alone for a part B of blanks, as for a large-business
  // code; from the command line that is almost always a missing address, so it is refused.
  if (isBlank(r.address)) {
    // This call only serves the message: a valid postal code appears in the suggested command as
    // its 7 digits, an invalid one as the word POSTAL.
    const bool postalValid = yubardata01u(r.postal, "", made, sizeof made) >= 0;
    return refuse(command, std::string("the address is empty (for the postal code alone, as for a "
                                       "large-business code, use 'quorvel code ") +
                               (postalValid ? made : "POSTAL") + "')");
  }
  int result;
  if (r.postalList) {
    // The list is looked up by the 7 digits, which the library reads from the postal code.
    if (yubardata01u(r.postal, "", made, sizeof made) < 0)
      return refuse(command, refusal(-2, r, nullptr));
    // made now holds the bare digits, so 263-0023 is looked up as 2630023.
    if (const int status = dataThroughList(command, r, made, data, result)) return status;
  } else {
    result = r.town ? yubardata02u(r.postal, r.address, r.town, made, sizeof made)
                    : yubardata01u(r.postal, r.address, made, sizeof made);
    if (result < 0) return refuse(command, refusal(result, r, r.town));
    data = made;
  }
  // Seven characters are the postal code with no address number after it. That is still valid
  // data, so it earns a note and not a refusal.
  if (data.size() == 7)
    std::fprintf(stderr,
                 "quorvel %s: note: nothing follows the town area name, so the data is the postal "
                 "code alone\n",
                 command);
  // A positive result is the number of characters left out. The data stays usable, so the status
  // remains 0.
  if (result > 0)
    std::fprintf(stderr,
                 "quorvel %s: the address number is cut: its last %d character%s did not fit in "
                 "the barcode's 20 positions\n",
                 command, result, result == 1 ? "" : "s");
  return 0;
}
