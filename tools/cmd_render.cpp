// SPDX-License-Identifier: MIT
// quorvel render: runs a script of library calls on a page in memory (saved as PNG) or on a
// printer's page.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command_line.h"
#include "command_registry.h"
#include "overlay/bitmap_file_check.h"
#include "picture_output.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "render_script.h"

namespace {

// Why overlaybmp would draw nothing from the file, by the library's own check of its
// headers, or an empty string when it is a picture that overlaybmp draws.
std::string bitmapFileProblem(const std::string &file) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the file type
  // test below then refuses it. Without the flag the command could hang here.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot be read" + reasonOf(errno);
  struct stat info;
  unsigned char head[quorvel::kBitmapHeadSize];
  std::string problem;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "is not a regular file";
  } else {
    // A file shorter than the header block gives a short read and is refused before the library's
    // check sees bytes that were not filled in. The size from fstat goes along because a valid
    // header alone does not show that the picture is whole.
    const ssize_t got = read(fd, head, sizeof head);
    if (got != static_cast<ssize_t>(sizeof head) ||
        !quorvel::bitmapFileHead(head, sizeof head, static_cast<uint64_t>(info.st_size)).usable)
      problem = "is no BMP picture that overlaybmp draws (an uncompressed BMP file of 1, 4, 8, "
                "24 or 32 bits per pixel, whole)";
  }
  close(fd);
  return problem;
}

const char kUsage[] =
    "usage: quorvel render SCRIPT --png OUT.png [--dpi X|XxY] [--page WIDTHxHEIGHT]\n"
    "                     [--png-level fast|small] [--trace FILE] [--codepage N] [--files DIR]\n"
    "       quorvel render SCRIPT --printer NAME [--paper N] [--orientation N] [--duplex N]\n"
    "                     [--dialog] [--doc NAME] [--trace FILE] [--codepage N] [--files DIR]\n"
    "\n"
    "Runs SCRIPT, one library call a line, on one page.  The whole script is checked first;\n"
    "a wrong line is reported with its number and nothing is drawn.\n"
    "\n"
    "  --png OUT.png     draw on a white page in memory and save it as PNG ('-': standard\n"
    "                    output; yubar00's code strings then go to standard error)\n"
    "  --dpi X|XxY       resolution of that page in dots per inch (default 600)\n"
    "  --page WxH        its size in tenths of a millimetre (default 2100x2970, A4)\n"
    "  --png-level L     fast: write the PNG a little quicker, up to a third larger;\n"
    "                    small: the smallest file, several times slower (default: quick\n"
    "                    and compact); the pixels are the same at every level\n"
    "  --printer NAME    print the page instead (\"\" is the default printer)\n"
    "  --paper N, --orientation N, --duplex N\n"
    "                    device-mode codes for the printer (default 0: the driver's)\n"
    "  --dialog          show the print dialog\n"
    "  --doc NAME        document name of the print job (default: the script's file name)\n"
    "  --trace FILE      write the drawing layer's call trace to FILE\n"
    "  --codepage N      code page of overlaytext strings and face names: 932 (the default)\n"
    "  --files DIR       folder for relative file names in the script\n"
    "                    (default: the script's own folder)\n"
    "\n"
    "Script lines: FUNCTION ARG ARG ...  with the arguments in the exported order, without the\n"
    "device context.  Strings are double-quoted (escapes \\\" \\\\ \\n \\t \\xNN \\uXXXX),\n"
    "integers decimal or 0x hexadecimal; '#' starts a comment.  Every export except\n"
    "createdc01 and startdoc01 may be called; yubar00 prints its code string.\n"
    "\n"
    "Options take their value as --option VALUE or --option=VALUE; '--' ends them.\n"
    "\n"
    "Exit status: 0 done, 1 something failed while drawing or printing, 2 bad command line or\n"
    "script (nothing drawn).\n";

// Settings of one run, filled by the handlers in runRender and then read by the two render
// functions. The Given flags and printing exist because an empty string is a meaningful value:
// --printer "" is the default printer, and --files "" is different from leaving --files out.
struct Options {
  std::string script;
  std::string png;
  bool printing = false;
  std::string printer;
  int dpiX = 600, dpiY = 600;
  // Tenths of a millimetre, not pixels; renderToPng converts them with the resolution.
  int pageWidth = 2100, pageHeight = 2970;
  std::string trace;
  int codePage = 932;
  std::string filesDir;
  bool filesDirGiven = false;
  // 0 leaves the choice to the driver and also counts as not given when runRender looks for
  // printer options used together with --png.
  int paper = 0, orientation = 0, duplex = 0;
  bool dialog = false;
  std::string doc;
  bool docGiven = false;
  bool pageGiven = false;  // --dpi, --page or --png-level
  int pngLevel = QPL_PNG_DEFAULT;
};

// The name shown in front of messages; a script read from standard input has no file name of its
// own.
std::string displayName(const Options &options) {
  return options.script == "-" ? "<stdin>" : options.script;
}

// "600" or "600x1200"; "2100x2970".
bool parsePair(const char *text, bool allowSingle, int &first, int &second) {
  if (!text) return false;
  // The split is at the first x, so "600x1200" gives 600 and 1200. A hexadecimal value cannot be
  // used here: "0x258" is split into 0 and 258, and 0 is below the minimum of 1.
  const char *x = std::strchr(text, 'x');
  if (!x) {
    if (!allowSingle || !parseInteger(text, 1, 100000, 0, first)) return false;
    // A single value serves both directions, so "600" means 600 by 600. The page size does not
    // allow this form and needs both numbers.
    second = first;
    return true;
  }
  std::string a(text, static_cast<size_t>(x - text));
  return parseInteger(a.c_str(), 1, 100000, 0, first) && parseInteger(x + 1, 1, 100000, 0, second);
}

// The :: is required, because inside the unnamed namespace this one-argument function hides the
// global two-argument one.
int usageError(const std::string &message) { return ::usageError("render", message); }

bool readWholeFile(const std::string &path, std::string &text) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  // fread returns 0 both at the end of the file and on an error, so ferror has to tell them apart.
  // On failure text may already hold the part that was read; the caller must not use it.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// "a/b.txt" gives "a" and "/b.txt" gives "/". A bare "b.txt" gives an empty string, which
// ScriptRunner::path takes as leave the name alone, so it is resolved from the working directory.
std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Carries out the parsed calls in script order on one device context. It borrows the context and
// the text stream and closes neither, so both must outlive it. The data of the last yubardata call
// is kept between calls, which makes the order of the script lines matter.
class ScriptRunner {
 public:
  // yubar00's code strings go to `textOut`: standard output, unless the page goes there.
  ScriptRunner(HDC hdc, std::string base, std::string scriptName, FILE *textOut = stdout)
      : hdc_(hdc), base_(std::move(base)), scriptName_(std::move(scriptName)), textOut_(textOut) {}

  // Runs every call; false when one of them reported a failure (after running the rest).
  bool run(const render::ParseResult &script) {
    bool ok = true;
    // runCall stands on the left of && on purpose: the other way round, the first failure would
    // stop the remaining calls from being made.
    for (const render::Call &call : script.calls) ok = runCall(call) && ok;
    return ok;
  }

 private:
  std::string path(const std::string &name) const {
    // With a base of "jobs", "a.bmp" becomes "jobs/a.bmp". Absolute names stay as they are, and an
    // empty name stays empty instead of turning into the folder itself.
    if (name.empty() || name[0] == '/' || base_.empty()) return name;
    return base_ + "/" + name;
  }

  // The result is false in every case, so a failing call can report and return in one statement.
  // The text has the form SCRIPT:LINE: FUNCTION: message, like the parser's diagnostics with a
  // line number.
  bool warn(const render::Call &call, const std::string &message) {
    std::fprintf(stderr, "%s:%d: %s: %s\n", scriptName_.c_str(), call.line, call.function->name,
                 message.c_str());
    return false;
  }

  bool runCall(const render::Call &given) {
    // $data arguments take the data of the last yubardata call; without it the call is not made.
    render::Call call = given;
    for (render::Argument &argument : call.arguments) {
      if (!argument.madeData) continue;
      if (!dataMade_) return warn(call, "no data for $data: the yubardata call before it failed");
      argument.text = data_;
    }
    // Refers to the copy, so $data arguments are already filled in. Neither helper checks the
    // index: each call must arrive with the full number of arguments for its function. Positions
    // are those of the script line, which leaves out the device context, so argument 0 here is the
    // second parameter of an overlay function.
    const std::vector<render::Argument> &a = call.arguments;
    auto n = [&](size_t i) { return a[i].number; };
    auto s = [&](size_t i) { return a[i].text.c_str(); };
    const std::string name = call.function->name;

    if (name == "barcode01") {
      std::string file = path(a[4].text);
      int result = barcode01(s(0), n(1), n(2), n(3), file.c_str());
      // -1 is kept apart from the other negative results because it concerns the output file and
      // not the digits; the message names the file for that reason.
      if (result == -1) return warn(call, "cannot write " + file);
      if (result < 0)
        return warn(call, "the digits were refused (result " + std::to_string(result) + ")");
      return true;
    }
    if (name == "yubar01") {
      std::string file = path(a[1].text);
      int result = yubar01(s(0), file.c_str());
      if (result == -1) return warn(call, "address too long, or cannot write " + file);
      if (result < 0)
        return warn(call, "the address was refused (result " + std::to_string(result) + ")");
      return true;
    }
    if (name == "yubar00") {
      // yubar00 only writes into a buffer that already holds a string of 22 characters or more.
      char code[64] = {0};
      // The rest of the array is zero, so this makes a terminated string of exactly 22 spaces.
      std::memset(code, ' ', 22);
      yubar00(s(0), code);
      // The outcome is read from the buffer: a first byte of zero means that no code was written.
      if (!code[0]) return warn(call, "the address was refused");
      std::fprintf(textOut_, "%s\n", code);
      return true;
    }
    if (name == "yubardata01u" || name == "yubardata02u") {
      char data[QUORVEL_ADDRESS_DATA_SIZE];
      const int result = name == "yubardata01u"
                             ? yubardata01u(s(0), s(1), data, sizeof data)
                             : yubardata02u(s(0), s(1), s(2), data, sizeof data);
      // Set on every yubardata call, so a failure also withdraws the data of an earlier success. A
      // later $data is then refused instead of quietly using the data of another address.
      dataMade_ = result >= 0;
      if (!dataMade_) return warn(call, "no data (result " + std::to_string(result) + ")");
      data_ = data;
      std::fprintf(textOut_, "%s\n", data);
      // A positive result is the number of characters left out. The data is still usable, so
      // warn's false is ignored and the call counts as done.
      if (result > 0) warn(call, "the last " + std::to_string(result) + " characters of the address number did not fit");
      return true;
    }
    if (name == "overlaybmp") {
      std::string file = path(a[4].text);
      // The overlay itself stays silent about a file that it does not draw; the tool says so.
      const std::string problem = bitmapFileProblem(file);
      // The call is made even when the check found a problem; the problem only decides what is
      // reported and whether the line counts as failed.
      overlaybmp(hdc_, n(0), n(1), n(2), n(3), file.c_str());
      return problem.empty() ? true : warn(call, file + " " + problem + "; nothing drawn");
    }
    // The drawing calls from here on give no result to test, so reaching the end of the chain
    // counts as success.
    if (name == "overlaycircle") {
      overlaycircle(hdc_, n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7));
    } else if (name == "overlayline") {
      overlayline(hdc_, n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7));
    } else if (name == "overlaypie") {
      overlaypie(hdc_, n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10), n(11),
                 n(12));
    } else if (name == "overlayrect") {
      overlayrect(hdc_, n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10));
    } else if (name == "overlayrrect") {
      overlayrrect(hdc_, n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9));
    } else if (name == "overlaytext") {
      // Arguments 2 and 6 are the strings, the text and the face name; the others are numbers.
      // overlaytextu takes the same positions, so a change to one call usually belongs in both.
      overlaytext(hdc_, n(0), n(1), s(2), n(3), n(4), n(5), s(6), n(7), n(8), n(9), n(10), n(11),
                  n(12), n(13), n(14), n(15));
    } else if (name == "overlaytextu") {
      overlaytextu(hdc_, n(0), n(1), s(2), n(3), n(4), n(5), s(6), n(7), n(8), n(9), n(10), n(11),
                   n(12), n(13), n(14), n(15));
    } else {
      // Reached when a function in the parsed script has no branch above, so a function newly
      // accepted by the parser also needs a branch here.
      return warn(call, "not runnable");
    }
    return true;
  }

  HDC hdc_;
  std::string base_;
  std::string scriptName_;
  FILE *textOut_;
  std::string data_;  // the data of the last yubardata call, for $data
  bool dataMade_ = false;
};

bool writeTrace(const std::string &file) {
  if (file.empty()) return true;
  // Cleared so that the message cannot show an error left over from earlier work.
  errno = 0;
  FILE *f = std::fopen(file.c_str(), "wb");
  const char *trace = GetCallTrace();
  bool ok = f && std::fputs(trace ? trace : "", f) >= 0;
  // Output is buffered, so a full disk may show up only when fclose flushes it; its result
  // therefore counts as much as that of fputs.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok)
    std::fprintf(stderr, "quorvel render: cannot write the trace to %s%s\n", file.c_str(),
                 reasonOf(errno).c_str());
  return ok;
}

int renderToPng(const Options &options, const render::ParseResult &script, const std::string &base) {
  // Pixels of the page: its size in tenths of a millimetre at the resolution, to the nearest.
  long long width = (static_cast<long long>(options.pageWidth) * options.dpiX + 127) / 254;
  // An inch is 254 tenths of a millimetre, and adding 127, half of that, rounds to the nearest
  // pixel. The default page at 600 dpi: 2100 * 600 + 127 = 1260127, divided by 254 gives 4961
  // wide, and 2970 gives 7016 high. The cast matters because both factors may be 100000, and their
  // product does not fit an int.
  long long height = (static_cast<long long>(options.pageHeight) * options.dpiY + 127) / 254;
  // A very small page rounds to 0: one tenth of a millimetre at 1 dpi is (1 + 127) / 254. It still
  // gets one pixel.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // Cairo image surfaces end at 32767 pixels a side.
  if (width > 32767 || height > 32767 || width * height > 400000000LL) {
    // The area has a limit of its own: 32767 x 32767 passes the side limit but is 1073676289
    // pixels, more than the 400000000 allowed.
    std::fprintf(stderr, "quorvel render: a page of %lld x %lld pixels is too large\n", width, height);
    return 2;
  }
  // Emptied before the page is made, so that the trace written at the end holds the calls of this
  // run.
  ClearCallTrace();
  HDC page = CreatePageDC(static_cast<int>(width), static_cast<int>(height), options.dpiX, options.dpiY);
  if (!page) {
    std::fprintf(stderr, "quorvel render: cannot make a page of %lld x %lld pixels\n", width, height);
    return 1;
  }
  PictureOutput out(options.png.c_str());
  // When the PNG goes to standard output, text printed there by yubar00 or yubardata would end up
  // among the picture's bytes, so it is sent to standard error.
  ScriptRunner runner(page, base, displayName(options), out.toStandardOutput() ? stderr : stdout);
  bool ok = runner.run(script);
  errno = 0;
  // The page is saved even when some calls failed, so the user can see what was drawn; ok already
  // holds the failure. Nothing is saved when the output could not be prepared.
  const bool saved = out.ready() && SavePagePNGLevel(page, out.path(), options.pngLevel);
  // Taken at once, before a later call can change errno. If the output was not ready, the reason
  // comes from the output object instead.
  const int savedErrno = out.ready() ? errno : out.errorNumber();
  // deliver runs only after a successful save. The reason printed below follows the step that
  // failed: the output's own error number when the save worked, otherwise the one kept above.
  if (!saved || !out.deliver()) {
    std::fprintf(stderr, "quorvel render: cannot write %s%s\n",
                 out.toStandardOutput() ? "the page to standard output" : options.png.c_str(),
                 reasonOf(saved ? out.errorNumber() : savedErrno).c_str());
    ok = false;
  }
  if (!writeTrace(options.trace)) ok = false;
  // Last, after both the save, which needs the page, and the trace have been dealt with.
  DeleteDC(page);
  return ok ? 0 : 1;
}

int renderToPrinter(const Options &options, const render::ParseResult &script,
                    const std::string &base) {
  ClearCallTrace();
  const char *shown = options.printer.empty() ? "the default printer" : options.printer.c_str();
  HDC hdc = createdc01(options.printer.c_str(), options.paper, options.orientation, options.duplex,
                       options.dialog ? 1 : 0);
  if (!hdc) {
    std::fprintf(stderr,
                 "quorvel render: no device context for %s (no such printer, no default printer, "
                 "the driver refused the settings, or the dialog was cancelled)\n",
                 shown);
    // The trace is written on the failure paths too, where it can show how far the run got. Its
    // result is not needed there, since the exit status is 1 already.
    writeTrace(options.trace);
    return 1;
  }
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept;
  // "a/b.txt" gives "b.txt". The flag is tested and not the text, so --doc "" is passed on as an
  // empty name.
  std::string doc = options.docGiven ? options.doc : options.script.substr(options.script.rfind('/') + 1);
  int job = startdoc01(hdc, doc.c_str());
  if (job <= 0) {
    std::fprintf(stderr, "quorvel render: cannot start the print job on %s (result %d)\n", shown, job);
    writeTrace(options.trace);
    DeleteDC(hdc);
    return 1;
  }
  if (StartPage(hdc) <= 0) {
    std::fprintf(stderr, "quorvel render: cannot start the page on %s\n", shown);
    // The job has been started by now, so it must be aborted before the context is deleted. The
    // failure branch above has no job to abort.
    AbortDoc(hdc);
    writeTrace(options.trace);
    DeleteDC(hdc);
    return 1;
  }
  ScriptRunner runner(hdc, base, displayName(options));
  // A failed call does not abort the job: the page and the document are still ended, so what could
  // be drawn is printed and the exit status is 1.
  bool ok = runner.run(script);
  if (EndPage(hdc) <= 0) {
    std::fprintf(stderr, "quorvel render: cannot end the page on %s\n", shown);
    ok = false;
  }
  // Called even when EndPage failed, so that the started job is closed in either case.
  if (EndDoc(hdc) <= 0) {
    std::fprintf(stderr, "quorvel render: cannot finish the print job on %s\n", shown);
    ok = false;
  }
  if (!writeTrace(options.trace)) ok = false;
  DeleteDC(hdc);
  if (ok) std::printf("printed %s on %s (job %d)\n", doc.c_str(), shown, job);
  return ok ? 0 : 1;
}

int runRender(int argc, char **argv) {
  Options options;
  bool pngGiven = false;
  auto integer = [](int &target, const char *name) {
    // name is copied as a pointer, which is enough because the callers pass string literals;
    // target refers to a field of options. The whole 32-bit range is accepted here, since these
    // are codes for the printer and not checked by this command.
    return [&target, name](const char *value) -> std::string {
      if (parseInteger(value, INT32_MIN, INT32_MAX, 0, target)) return "";
      return std::string("--") + name + " needs an integer";
    };
  };
  const std::vector<CommandOption> commandOptions = {
      {"png", true, [&](const char *value) -> std::string {
         options.png = value;
         pngGiven = true;
         return "";
       }},
      {"printer", true, [&](const char *value) -> std::string {
         options.printer = value;
         options.printing = true;
         return "";
       }},
      {"dpi", true, [&](const char *value) -> std::string {
         // Recorded apart from the values, because a user may type exactly the default, and --dpi
         // 600 together with --printer must still be refused.
         options.pageGiven = true;
         if (parsePair(value, true, options.dpiX, options.dpiY)) return "";
         return "--dpi needs X or XxY, positive whole dots per inch";
       }},
      {"page", true, [&](const char *value) -> std::string {
         options.pageGiven = true;
         if (parsePair(value, false, options.pageWidth, options.pageHeight)) return "";
         return "--page needs WIDTHxHEIGHT in tenths of a millimetre";
       }},
      {"png-level", true, [&](const char *value) -> std::string {
         options.pageGiven = true;
         const std::string level = value;
         if (level == "fast") options.pngLevel = QPL_PNG_FAST;
         else if (level == "small") options.pngLevel = QPL_PNG_SMALL;
         else if (level == "default") options.pngLevel = QPL_PNG_DEFAULT;
         else return "--png-level needs fast, small or default";
         return "";
       }},
      {"trace", true, [&](const char *value) -> std::string {
         options.trace = value;
         return "";
       }},
      {"codepage", true, [&](const char *value) -> std::string {
         if (!parseInteger(value, 1, 65535, 0, options.codePage))
           return "--codepage needs a code page number";
         // overlaytext's font has the Japanese character set, so its bytes are read as
         // code page 932 on every platform; text in any other code page would draw as
         // other characters.
         if (options.codePage != 932)
           return "--codepage " + std::string(value) +
                  ": overlaytext draws in the Japanese character set, code page 932 only; "
                  "overlaytextu takes text in any script";
         return "";
       }},
      {"files", true, [&](const char *value) -> std::string {
         options.filesDir = value;
         options.filesDirGiven = true;
         return "";
       }},
      {"paper", true, integer(options.paper, "paper")},
      {"orientation", true, integer(options.orientation, "orientation")},
      {"duplex", true, integer(options.duplex, "duplex")},
      {"dialog", false, [&](const char *) -> std::string {
         options.dialog = true;
         return "";
       }},
      {"doc", true, [&](const char *value) -> std::string {
         options.doc = value;
         options.docGiven = true;
         return "";
       }},
  };
  std::vector<const char *> operands;
  const int parsed = parseCommandLine("render", kUsage, argc, argv, commandOptions, operands);
  if (parsed != kContinue) return parsed;
  if (operands.size() > 1)
    return usageError(std::string("only one script, please ('") + operands[1] + "' is a second one)");
  if (!operands.empty()) options.script = operands[0];
  // Covers both a missing operand and one given as an empty string.
  if (options.script.empty()) return usageError("no script given");
  // Equal flags mean both or neither: true and true is a conflict, false and false leaves the page
  // without a destination.
  if (pngGiven == options.printing)
    return usageError(pngGiven ? "give either --png or --printer, not both"
                               : "say where the page goes: --png OUT.png or --printer NAME");
  if (!options.printing && (options.dialog || options.docGiven || options.paper ||
                            options.orientation || options.duplex))
    return usageError("--paper, --orientation, --duplex, --dialog and --doc are for --printer");
  if (options.printing && options.pageGiven)
    return usageError("--dpi, --page and --png-level are for --png; the printer has its own");

  std::string text;
  if (options.script == "-") {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, n);
  } else if (!readWholeFile(options.script, text)) {
    std::fprintf(stderr, "quorvel render: cannot read %s\n", options.script.c_str());
    return 2;
  }

  render::ParseOptions parseOptions;
  parseOptions.codePage = options.codePage;
  // The whole text is parsed before a page or a print job exists, so a mistake on the last line
  // cannot leave half a drawing or a started job behind.
  render::ParseResult script = render::parseScript(text, parseOptions);
  if (!script.ok()) {
    const std::string shownName = displayName(options);
    const char *name = shownName.c_str();
    for (const render::Diagnostic &d : script.errors) {
      // A diagnostic without a positive line number is about the script as a whole and is shown
      // without one.
      if (d.line > 0)
        std::fprintf(stderr, "%s:%d: %s\n", name, d.line, d.message.c_str());
      else
        std::fprintf(stderr, "%s: %s\n", name, d.message.c_str());
    }
    std::fprintf(stderr, "quorvel render: %zu wrong line%s; nothing drawn\n", script.errors.size(),
                 script.errors.size() == 1 ? "" : "s");
    return 2;
  }

  // A script from standard input has no folder, so its relative names are taken from the working
  // directory unless --files is given.
  std::string base = options.filesDirGiven ? options.filesDir
                                           : (options.script == "-" ? "" : folderOf(options.script));
  // The layer records its calls only when asked to.
  if (!options.trace.empty()) SetCallTraceEnabled(TRUE);
  // Recording has to be switched on before this point, as both functions make their device context
  // and draw before they write the trace.
  return options.printing ? renderToPrinter(options, script, base)
                          : renderToPng(options, script, base);
}

// Makes runRender reachable by name through the command registry; nothing else in the file calls
// it.
CommandRegistration reg({"render", "draw a script of library calls to PNG or a printer", kUsage,
                         runRender});

}  // namespace
