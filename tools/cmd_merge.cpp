// SPDX-License-Identifier: MIT
// quorvel merge: a template and an address list made into a mailing (PDF, PNG pages or a
// print job), with a report of every row.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "address_conversion.h"
#include "command_line.h"
#include "command_registry.h"
#include "document_sinks.h"
#include "merge_run.h"

namespace {

// Turns the merge command line into one MergeOptions value and hands it to mailing::runMerge,
// whose result becomes the exit status. Option handlers fill the value while parseCommandLine
// runs, and the checks that involve two or more settings follow once everything is known. Those
// checks come before the hand-over, so a contradictory command line ends without any mailing work
// being started. The creation date, the progress setting and the barcode conversion are not
// options: they are added last, from the environment, the terminal and addressConversion.
const char kUsage[] =
    "usage: quorvel merge TEMPLATE LIST (--pdf OUT.pdf | --png PATTERN | --printer NAME |\n"
    "                     --calls FILE)\n"
    "                     [--report FILE.csv] [--jobs N] [--start N] [--strict]\n"
    "                     [--allow-missing-barcode] [--encoding utf-8|cp932] [--postal-list FILE]\n"
    "                     [--dpi N] [--quiet]\n"
    "\n"
    "Makes one piece (postcard, envelope or label) of every row of LIST, a CSV or TSV file\n"
    "with a header row, by filling the fields of TEMPLATE with the row's columns.  The whole\n"
    "template and list are checked first: a bad template, a missing column or a list that is\n"
    "not well-formed stops the run before anything is written.  A row that cannot become a\n"
    "piece (no customer barcode, an empty field) is reported as LIST:ROW: why and left out.\n"
    "\n"
    "  --pdf OUT.pdf     one PDF document ('-': standard output)\n"
    "  --png PATTERN     one PNG file a page, named by PATTERN with one %d for the page\n"
    "                    number, such as page-%04d.png ('-': one page to standard output)\n"
    "  --printer NAME    one print job (\"\" is the default printer)\n"
    "  --calls FILE      the library calls of every page as text, a \"page N\" line before each\n"
    "                    page, for a program of its own to replay ('-': standard output)\n"
    "  --report FILE     one CSV line for every row: row,status,barcode_data,page,slot,message\n"
    "  --jobs N          pages drawn at once (default: one per core); the output is the same\n"
    "  --start N         begin on slot N of the first sheet (a partly used label sheet)\n"
    "  --strict          write nothing when any row is bad\n"
    "  --allow-missing-barcode\n"
    "                    print a row whose customer barcode cannot be made without it\n"
    "  --encoding E      the list's encoding, utf-8 or cp932 (default: utf-8 when every byte\n"
    "                    of the list is valid UTF-8, else cp932)\n"
    "  --postal-list FILE\n"
    "                    Japan Post's postal-code list (KEN_ALL format): a list with one\n"
    "                    'address' column has it split into address1 (through the town area\n"
    "                    of the row's postal code) and address2 (the rest)\n"
    "  --dpi N           resolution of PNG pages (default 300)\n"
    "  --quiet           no progress line and no summary\n"
    "\n"
    "A PDF carries no creation time unless SOURCE_DATE_EPOCH gives one, so that the same\n"
    "mailing gives the same bytes.  Templates: see examples/mailing/.\n"
    "\n"
    "Options take their value as --option VALUE or --option=VALUE; '--' ends them.\n"
    "\n"
    "Exit status: 0 every row placed, 1 some rows skipped (see the report) or the output\n"
    "could not be written, 2 bad command line, template or list (nothing written).\n";

// Compares from the end of the text and folds A-Z in the text but not in the suffix, so the suffix
// must be given in lower case: "Page.PNG" ends with ".png", while a suffix of ".PNG" would match
// nothing. Text shorter than the suffix is refused first, which keeps the index below from
// wrapping around.
bool endsWith(const std::string &text, const char *suffix) {
  const std::string s(suffix);
  if (text.size() < s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = text[text.size() - s.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != s[i]) return false;
  }
  return true;
}

// SOURCE_DATE_EPOCH as the PDF's creation time, or "" for none; false when it is not a time.
bool creationDateFromEnvironment(std::string &date) {
  date.clear();
  const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
  // An unset variable and an empty one both mean no creation time, which is a success with date
  // left empty.
  if (!epoch || !*epoch) return true;
  char *end = nullptr;
  const long long seconds = std::strtoll(epoch, &end, 10);
  // Text after the digits, as in "12x", leaves end on a character that is not the terminator and
  // is refused. A number too large for long long comes back from strtoll as its largest value, so
  // the upper limit refuses that too without a look at errno.
  if (*end || seconds < 0 || seconds > 253402300799LL) return false;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // UTC rather than local time, so the same value gives the same date text in every time zone; the
  // Z in the format depends on this.
  if (!gmtime_r(&t, &utc)) return false;
  char text[32];
  // A value of 0 gives 1970-01-01T00:00:00Z, 20 characters and a terminator, which fits the
  // 32-byte buffer.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  date = text;
  return true;
}

int runMerge(int argc, char **argv) {
  mailing::MergeOptions options;
  // Counts the uses of the four output options together. Each use overwrites output and target, so
  // without the count the last one would silently win.
  int outputs = 0;
  auto output = [&](mailing::OutputKind kind) {
    // The handler outlives this call, so kind, a parameter, is captured by copy; options and
    // outputs are captured by reference and live until runMerge returns. A handler returns an
    // empty string when it accepts the value and the message for the user when it does not.
    return [&, kind](const char *value) -> std::string {
      options.output = kind;
      options.target = value;
      ++outputs;
      return "";
    };
  };
  auto flag = [](bool &target) {
    // target is itself a reference, so the capture refers to the bool inside options and stays
    // valid after flag has returned.
    return [&target](const char *) -> std::string {
      target = true;
      return "";
    };
  };
  const std::vector<CommandOption> commandOptions = {
      {"pdf", true, output(mailing::OutputKind::Pdf)},
      {"png", true, output(mailing::OutputKind::Png)},
      {"printer", true, output(mailing::OutputKind::Printer)},
      {"calls", true, output(mailing::OutputKind::Calls)},
      {"report", true, [&](const char *value) -> std::string {
         options.reportPath = value;
         // The path is stored even when it is empty, but the message returned for an empty value
         // refuses it; this keeps an empty reportPath free to mean that no report was asked for.
         return *value ? "" : "--report needs a file name";
       }},
      {"jobs", true, [&](const char *value) -> std::string {
         if (parseInteger(value, 1, 1024, 10, options.jobs)) return "";
         return "--jobs needs a number of threads from 1 to 1024";
       }},
      {"start", true, [&](const char *value) -> std::string {
         if (parseInteger(value, 1, 10000, 10, options.startSlot)) return "";
         return "--start needs a slot number from 1";
       }},
      {"strict", false, flag(options.strict)},
      {"allow-missing-barcode", false, flag(options.allowMissingBarcode)},
      {"quiet", false, flag(options.quiet)},
      {"encoding", true, [&](const char *value) -> std::string {
         const std::string e = value;
         // Spellings are compared exactly, so "UTF-8" is taken and "Utf-8" is refused. Without
         // this option the encoding keeps the value MergeOptions starts with.
         if (e == "utf-8" || e == "utf8" || e == "UTF-8") options.encoding = quorvel::lists::ListEncoding::utf8;
         else if (e == "cp932" || e == "CP932" || e == "shift_jis") options.encoding = quorvel::lists::ListEncoding::cp932;
         else return "--encoding takes utf-8 or cp932";
         return "";
       }},
      {"postal-list", true, [&](const char *value) -> std::string {
         options.postalListPath = value;
         return *value ? "" : "--postal-list needs a file name";
       }},
      {"dpi", true, [&](const char *value) -> std::string {
         if (parseInteger(value, 50, 2400, 10, options.pngDpi)) return "";
         return "--dpi needs whole dots per inch from 50 to 2400";
       }},
  };
  std::vector<const char *> operands;
  const int parsed = parseCommandLine("merge", kUsage, argc, argv, commandOptions, operands);
  // Any result other than kContinue is already the exit status of the command, so it is passed on
  // unchanged.
  if (parsed != kContinue) return parsed;
  if (operands.size() != 2) return usageError("merge", "give a TEMPLATE and a LIST");
  options.templatePath = operands[0];
  options.listPath = operands[1];
  // Zero and two or more both stop here but get different messages. From this point on, output and
  // target belong to exactly one option.
  if (outputs != 1)
    return usageError("merge", outputs ? "give one of --pdf, --png, --printer and --calls"
                                       : "say where the mailing goes: --pdf, --png, --printer or --calls");
  const std::string &target = options.target;
  if (options.output == mailing::OutputKind::Pdf) {
    // An empty target cannot be refused in the shared output handler, because for --printer an
    // empty name is the default printer.
    if (target.empty()) return usageError("merge", "--pdf needs a file name");
    // Catches a mixed-up option and file name before anything is written. A name with another
    // ending, or with none, is accepted as it stands.
    if (endsWith(target, ".png"))
      return usageError("merge", "--pdf writes a PDF; '" + target + "' is named as a PNG file");
  }
  // "-" is standard output and has no page number to fill in, so it skips the pattern check; other
  // targets must pass pngPatternUsable, which supplies the reason for a refusal.
  if (options.output == mailing::OutputKind::Png && target != "-") {
    if (endsWith(target, ".pdf"))
      return usageError("merge", "--png writes PNG files; '" + target + "' is named as a PDF");
    std::string reason;
    if (!mailing::pngPatternUsable(target, reason)) return usageError("merge", "--png: " + reason);
  }
  // Two streams on one standard output would mix report lines into the mailing's bytes.
  if (!options.reportPath.empty() && options.reportPath == "-" && target == "-")
    return usageError("merge", "the mailing and the report cannot both go to standard output");
  if (!creationDateFromEnvironment(options.creationDate))
    return usageError("merge", "SOURCE_DATE_EPOCH is not a number of seconds since 1970");
  // Progress is tied to standard error being a terminal, so a log file or pipe that receives
  // standard error does not get the progress setting.
  options.progress = isatty(STDERR_FILENO) == 1;
  options.barcodeData = mailing::addressConversion();
  return mailing::runMerge(options, stderr);
}

// Constructing this object is what makes the command known; nothing else in the file refers to
// runMerge. The usage text is the same one that parseCommandLine gets, so the two cannot drift
// apart.
CommandRegistration reg({"merge", "make a mailing from a template and an address list", kUsage,
                         runMerge});

}  // namespace
