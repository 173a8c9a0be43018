// SPDX-License-Identifier: MIT
// The render script parser: what a line becomes, and how wrong lines are reported.
#include <gtest/gtest.h>

#include <string>

#include "code_page_text.h"
#include "render_script.h"

namespace {

// A correct line with the eleven arguments overlayrect takes, used as filler around wrong ones.
const char kRect[] = "overlayrect 1 2 3 4 5 6 7 8 9 10 11";

// The string argument of a one-call script (the first string argument of that call).
std::string firstString(const std::string &script, int codePage = 932) {
  // Uses EXPECT rather than ASSERT because ASSERT_ macros cannot return from a function that gives
  // a string.
  render::ParseOptions options;
  options.codePage = codePage;
  render::ParseResult result = render::parseScript(script, options);
  EXPECT_TRUE(result.ok()) << script << "\n" << (result.errors.empty() ? "" : result.errors[0].message);
  // The failed expectation above does not stop the function, so this keeps calls[0] from being
  // read when there is none. The placeholder matches no expected text, so the caller's comparison
  // fails too.
  if (!result.ok() || result.calls.size() != 1) return "<not parsed>";
  // Numbers are passed over, so for overlaytext this gives the text, the third argument, and not
  // the face name, the seventh.
  for (const render::Argument &a : result.calls[0].arguments)
    if (a.kind == render::ArgKind::String) return a.text;
  return "<no string>";
}

struct StringCase {
  const char *script;
  std::string bytes;
};

TEST(RenderScriptStrings, EscapesAndConversionGiveTheseBytes) {
  const StringCase cases[] = {
      {R"(yubar00 "123-4")", "123-4"},
      {R"(yubar00 "")", ""},
      {R"(yubar00 "a\"b\\c")", "a\"b\\c"},
      {R"(yubar00 "tab\there\nnext")", "tab\there\nnext"},
      {R"(yubar00 "\x41\x7e\xFF")", "A~\xFF"},
      {R"(yubar00 "\u00e9\u6771")", "\xC3\xA9\xE6\x9D\xB1"},
      {R"(yubar00 "\uD83D\uDE00")", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {R"(yubar00 "# not a comment")", "# not a comment"},
      {R"(yubar00 "two  spaces")", "two  spaces"},
      // overlaytext's text goes to code page 932, overlaytextu's stays UTF-8.
      {"overlaytext 0 0 \"\xE6\x9D\xB1\xE4\xBA\xAC A\" 0 0 0 \"MS Gothic\" 100 0 0 0 0 0 0 0 0",
       "\x93\x8C\x8B\x9E A"},
      {R"(overlaytext 0 0 "\u6771\u4EAC" 0 0 0 "" 100 0 0 0 0 0 0 0 0)", "\x93\x8C\x8B\x9E"},
      {"overlaytextu 0 0 \"\xE6\x9D\xB1\xE4\xBA\xAC\" 0 0 0 \"x\" 100 0 0 0 0 0 0 0 0",
       "\xE6\x9D\xB1\xE4\xBA\xAC"},
      // File names pass as written.
      {"overlaybmp 0 0 1 1 \"\xE6\x9D\xB1.bmp\"", "\xE6\x9D\xB1.bmp"},
  };
  for (const StringCase &c : cases) EXPECT_EQ(firstString(c.script), c.bytes) << c.script;
}

// Only the text differs between the two functions; the face name goes to the code page in both.
// With no options given that is 932, where full-width ＭＳ is 82 6C 82 72.
TEST(RenderScriptStrings, FaceNamesOfBothTextOverlaysAreAnsi) {
  for (const char *function : {"overlaytext", "overlaytextu"}) {
    std::string script = std::string(function) +
                         " 0 0 \"x\" 0 0 0 \"\\uFF2D\\uFF33 Gothic\" 100 0 0 0 0 0 0 0 0";
    render::ParseResult result = render::parseScript(script);
    ASSERT_TRUE(result.ok()) << result.errors[0].message;
    EXPECT_EQ(result.calls[0].arguments[6].text, "\x82\x6C\x82\x72 Gothic") << function;
  }
}

// The same é becomes the single byte E9 in code page 1252 and stays C3 A9 in 65001, which is
// UTF-8.
TEST(RenderScriptStrings, AnotherCodePageConvertsToThatPage) {
  EXPECT_EQ(firstString(R"(overlaytext 0 0 "caf\u00e9" 0 0 0 "" 1 0 0 0 0 0 0 0 0)", 1252),
            "caf\xE9");
  EXPECT_EQ(firstString(R"(overlaytext 0 0 "caf\u00e9" 0 0 0 "" 1 0 0 0 0 0 0 0 0)", 65001),
            "caf\xC3\xA9");
}

struct NumberCase {
  const char *word;
  int value;
};

TEST(RenderScriptNumbers, DecimalNegativeAndHexadecimal) {
  // Hexadecimal is taken as a 32-bit pattern, so 0xFFFFFFFF is -1 and 0x80000000 the smallest int,
  // whereas decimal 2147483648 is refused in the error cases below. The smallest int is written as
  // a subtraction because 2147483648 does not fit an int.
  const NumberCase cases[] = {
      {"0", 0},           {"-0", 0},           {"42", 42},         {"-236", -236},
      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"0x1FF", 0x1FF},   {"0Xff", 255},       {"-0x10", -16},
      {"0xFFFFFFFF", -1}, {"0x80000000", -2147483647 - 1}, {"007", 7},
  };
  for (const NumberCase &c : cases) {
    // The word under test is the first argument; seven zeros fill up the eight that overlayline
    // takes.
    std::string script = std::string("overlayline ") + c.word + " 0 0 0 0 0 0 0";
    render::ParseResult result = render::parseScript(script);
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not touched
    // on an empty list.
    ASSERT_TRUE(result.ok()) << c.word << ": " << result.errors[0].message;
    EXPECT_EQ(result.calls[0].arguments[0].number, c.value) << c.word;
  }
}

TEST(RenderScriptLayout, CommentsBlankLinesAndLineEndsAreSkipped) {
  const std::string script =
      "\xEF\xBB\xBF# a label\r\n"
      "\r\n"
      "   \t\n"
      "  # indented comment\n"
      "overlayline 1 2 3 4 5 6 7 8   # trailing comment\r\n"
      "\toverlaycircle 10 20 30 40 0 0 0 30#tight comment\n"
      "yubar00 \"1\"";  // no newline at the end
  render::ParseResult result = render::parseScript(script);
  ASSERT_TRUE(result.ok()) << result.errors[0].message;
  ASSERT_EQ(result.calls.size(), 3u);
  EXPECT_EQ(result.calls[0].line, 5);
  EXPECT_STREQ(result.calls[0].function->name, "overlayline");
  EXPECT_EQ(result.calls[0].arguments[7].number, 8);
  EXPECT_EQ(result.calls[1].line, 6);
  // The # right after 30 ends the number; no space is needed before a comment.
  EXPECT_EQ(result.calls[1].arguments[7].number, 30);
  EXPECT_EQ(result.calls[2].line, 7);
}

TEST(RenderScriptLayout, TheScriptFunctionsAreCallableWithTheirArgumentCounts) {
  // Counts after the device context (the exported counts minus one for the overlays).
  const std::pair<const char *, size_t> expected[] = {
      {"barcode01", 5},     {"overlaybmp", 5},    {"overlaycircle", 8}, {"overlayline", 8},
      {"overlaypie", 13},   {"overlayrect", 11},  {"overlayrrect", 10}, {"overlaytext", 16},
      {"overlaytextu", 16}, {"yubar00", 1},       {"yubar01", 2},       {"yubardata01u", 2},
      {"yubardata02u", 3}};
  // With thirteen different names looked up below, this count also proves that no further function
  // is callable.
  ASSERT_EQ(render::scriptFunctions().size(), 13u);
  for (const auto &e : expected) {
    const render::FunctionInfo *f = render::findScriptFunction(e.first);
    ASSERT_NE(f, nullptr) << e.first;
    // Kinds and names run in parallel, one of each per argument, so their sizes must agree.
    EXPECT_EQ(f->kinds.size(), e.second) << e.first;
    EXPECT_EQ(f->names.size(), e.second) << e.first;
  }
  // The parser does know these names and gives them a message of their own, but the lookup must
  // not hand them out as callable.
  EXPECT_EQ(render::findScriptFunction("createdc01"), nullptr);
  EXPECT_EQ(render::findScriptFunction("startdoc01"), nullptr);
}

// The line counts from 1, and messagePart need only occur somewhere in the message.
struct ErrorCase {
  const char *what;
  std::string script;
  int line;
  const char *messagePart;
};

TEST(RenderScriptErrors, EachWrongLineIsReportedWithItsNumberAndNothingIsKept) {
  // Put before a wrong line, it moves the expected line number and gives the parser a valid call
  // that must be dropped again.
  const std::string good = std::string(kRect) + "\n";
  const ErrorCase cases[] = {
      {"unknown function", good + "overlaybox 1 2 3 4\n", 2, "unknown function 'overlaybox'"},
      {"case matters", "OverlayLine 1 2 3 4 5 6 7 8\n", 1, "unknown function 'OverlayLine'"},
      {"not a name", "overlay-line 1\n", 1, "not a function name"},
      {"printing call", "createdc01 \"\" 0 0 0 0\n", 1, "cannot be called from a script"},
      {"job call", good + good + "startdoc01 \"doc\"\n", 3, "cannot be called from a script"},
      {"too few", "# c\noverlayline 1 2 3 4 5 6 7\n", 2,
       "overlayline takes 8 arguments after the device context (startY startX endY endX red "
       "green blue penWidth), found 7"},
      {"too many", "yubar00 \"1\" \"2\"\n", 1, "yubar00 takes 1 argument after the device context (address), found 2"},
      {"none", "overlaypie\n", 1, "overlaypie takes 13 arguments"},
      {"string for number", "overlayline 1 2 \"3\" 4 5 6 7 8\n", 1,
       "overlayline argument 3 (endY) must be an integer, found a string"},
      {"number for string", "overlaybmp 1 2 3 4 5\n", 1,
       "overlaybmp argument 5 (fileName) must be a quoted string, found the number 5"},
      {"bare word", "yubar00 hello\n", 1, "'hello' is neither a number nor a quoted string"},
      {"data before it is made", "yubar00 $data\nyubardata01u \"2630023\" \"3-1-1\"\n", 1,
       "yubar00 argument 1 (address): $data stands for the data of a yubardata01u or yubardata02u "
       "call, and none comes before this line"},
      {"data for a number", "yubardata01u \"2630023\" \"3\"\noverlayline $data 2 3 4 5 6 7 8\n", 2,
       "overlayline argument 1 (startY) must be an integer, found a string"},
      {"trailing junk", "overlayline 1 2 3 4 5 6 7 8x\n", 1, "'8x' is neither a number"},
      {"lone minus", "overlayline - 2 3 4 5 6 7 8\n", 1, "'-' is neither a number"},
      {"empty hex", "overlayline 0x 2 3 4 5 6 7 8\n", 1, "'0x' is neither a number"},
      {"unterminated", good + "yubar00 \"123\n" + good, 2, "unterminated string"},
      {"escaped last quote", "yubar00 \"123\\\"\n", 1, "unterminated string"},
      {"unknown escape", "yubar00 \"a\\qb\"\n", 1, "unknown escape \\q"},
      {"short hex escape", "yubar00 \"\\x4\"\n", 1, "\\x needs two hexadecimal digits"},
      {"short unicode escape", "yubar00 \"\\u12G4\"\n", 1, "\\u needs four hexadecimal digits"},
      {"lone high surrogate", "yubar00 \"\\uD800x\"\n", 1, "first half of a surrogate pair"},
      {"lone low surrogate", "yubar00 \"\\uDC00\"\n", 1, "second half of a surrogate pair"},
      {"zero character", "yubar01 \"12\\x003\" \"a.bmp\"\n", 1, "holds a zero character"},
      {"glued string", "yubar00 \"1\"\"2\"\n", 1, "closing quote must be followed by a space"},
      {"number glued to string", "yubar01 \"1\" 5\"a\"\n", 1, "runs into a string"},
      {"above int range", "overlayline 2147483648 2 3 4 5 6 7 8\n", 1,
       "the number 2147483648 is outside the 32-bit range"},
      {"below int range", "overlayline 1 -2147483649 3 4 5 6 7 8\n", 1,
       "the number -2147483649 is outside the 32-bit range"},
      {"hex above 32 bits", "overlayline 1 2 0x100000000 4 5 6 7 8\n", 1, "outside the 32-bit range"},
      {"huge", "overlayline 1 2 3 99999999999999999999999999 5 6 7 8\n", 1, "outside the 32-bit range"},
      {"capital U escape",
       "overlaytext 0 0 \"caf\\u00e9 \\U\" 0 0 0 \"\" 1 0 0 0 0 0 0 0 0\n", 1, "unknown escape \\U"},
      {"character without a place",
       "overlaytext 0 0 \"ok \\u00e9\" 0 0 0 \"\" 1 0 0 0 0 0 0 0 0\n", 1,
       "overlaytext argument 3 (text) does not convert to code page 932: U+00E9 (byte 4 of the "
       "string) has no place in code page 932"},
      {"face name without a place",
       "overlaytextu 0 0 \"\\u00e9 is fine here\" 0 0 0 \"\\u0416\\u00e9\" 1 0 0 0 0 0 0 0 0\n", 1,
       "argument 7 (faceName) does not convert to code page 932: U+00E9"},
      {"malformed UTF-8", "overlaytext 0 0 \"\xE6\x9D\" 0 0 0 \"\" 1 0 0 0 0 0 0 0 0\n", 1,
       "does not convert to code page 932"},
  };
  for (const ErrorCase &c : cases) {
    render::ParseResult result = render::parseScript(c.script);
    // One wrong line gives exactly one error, even if more is wrong with it. Being an ASSERT, it
    // also guards errors[0] below.
    ASSERT_EQ(result.errors.size(), 1u) << c.what;
    EXPECT_EQ(result.errors[0].line, c.line) << c.what;
    EXPECT_NE(result.errors[0].message.find(c.messagePart), std::string::npos)
        << c.what << ": " << result.errors[0].message;
    EXPECT_TRUE(result.calls.empty()) << c.what << ": calls kept although a line is wrong";
  }
}

TEST(RenderScriptErrors, EveryWrongLineOfAScriptIsReported) {
  const std::string script = std::string(kRect) + "\n" +
                             "overlaybox\n" +          // 2
                             kRect + "\n" +
                             "# fine\n" +
                             "overlayline 1 2\n" +     // 5
                             "yubar00 \"open\n" +      // 6
                             kRect + "\n";
  render::ParseResult result = render::parseScript(script);
  ASSERT_EQ(result.errors.size(), 3u);
  EXPECT_EQ(result.errors[0].line, 2);
  EXPECT_EQ(result.errors[1].line, 5);
  EXPECT_EQ(result.errors[2].line, 6);
  EXPECT_TRUE(result.calls.empty());
}

TEST(RenderScriptErrors, AnUnknownCodePageIsReportedBeforeAnyLine) {
  render::ParseOptions options;
  options.codePage = 12345;
  render::ParseResult result = render::parseScript(kRect, options);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].line, 0);
  EXPECT_NE(result.errors[0].message.find("code page 12345"), std::string::npos);
  // Code page numbers are turned into the names iconv knows; 65001 has to become UTF-8.
  EXPECT_EQ(render::iconvNameOfCodePage(932), "CP932");
  EXPECT_EQ(render::iconvNameOfCodePage(65001), "UTF-8");
}

TEST(RenderScriptData, DataStandsForWhatTheYubardataCallBeforeItMakes) {
  // A single yubardata02u call serves both later uses of $data, so using it once does not use it
  // up.
  const render::ParseResult result = render::parseScript(
      "yubardata02u \"263-0023\" \"千葉市稲毛区緑町3-1-1\" \"緑町\"\n"
      "yubar01 $data \"a.bmp\"\n"
      "overlaytext 0 0 $data 0 0 0 \"MS Gothic\" 100 0 0 0 0 0 0 0 0\n");
  ASSERT_TRUE(result.ok()) << result.errors[0].message;
  ASSERT_EQ(result.calls.size(), 3u);
  // The arguments of yubardata02u stay UTF-8, although the code page is 932 here.
  EXPECT_EQ(result.calls[0].arguments[2].text, "緑町");
  // The parser only marks the argument as standing for made data; the mark belongs to that
  // argument alone, not to the file name beside it.
  EXPECT_TRUE(result.calls[1].arguments[0].madeData);
  EXPECT_FALSE(result.calls[1].arguments[1].madeData);
  EXPECT_TRUE(result.calls[2].arguments[2].madeData);
  // "$data" in quotes is text like any other.
  const render::ParseResult quoted = render::parseScript("yubar00 \"$data\"\n");
  // No yubardata call comes before this line, so a quoted $data taken for the placeholder would be
  // an error here.
  ASSERT_TRUE(quoted.ok());
  EXPECT_FALSE(quoted.calls[0].arguments[0].madeData);
  EXPECT_EQ(quoted.calls[0].arguments[0].text, "$data");
}

}  // namespace
