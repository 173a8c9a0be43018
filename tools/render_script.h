// SPDX-License-Identifier: MIT
// Render scripts: one library call a line, checked as a whole before anything runs.
//
//   # a comment
//   overlayrect 100 100 400 900 255 255 255 0 0 0 30
//   overlaytext 200 150 "Tokyo \u6771\u4EAC" 0 0 0 "MS Gothic" 120 0 0 0 0 0 0 0 0
//
// A line holds an exported function's name and its arguments in the exported order, without
// the device context.  Strings are double-quoted with the escapes \" \\ \n \t \xNN \uXXXX;
// integers are decimal (a leading '-' allowed) or hexadecimal 0x...; '#' outside a string
// starts a comment.  The parser does no drawing and touches no file.
//
//   yubardata01u "263-0023" "3丁目1-1 グリーンハイツ101号室"
//   yubar01 $data "label-customer.bmp"
//
// $data, in the place of a string, stands for the customer barcode data that the last
// yubardata01u or yubardata02u call before it made; it is filled in when the script runs.
#pragma once

#include <string>
#include <vector>

namespace render {

enum class ArgKind { Integer, String };

// What the parser knows of one callable function.
struct FunctionInfo {
  const char *name;
  std::vector<ArgKind> kinds;        // the arguments after the device context
  std::vector<const char *> names;   // their parameter names, for messages
  bool needsDeviceContext;           // false for the barcode writers and yubar00
};

// The functions a script may call: every export but createdc01 and startdoc01.
const std::vector<FunctionInfo> &scriptFunctions();
const FunctionInfo *findScriptFunction(const std::string &name);

struct Argument {
  ArgKind kind = ArgKind::Integer;
  int number = 0;
  std::string text;  // String: the bytes to pass (after escapes and any code-page conversion)
  bool madeData = false;  // $data: the data of the last yubardata call, given when it runs
};

struct Call {
  int line = 0;
  const FunctionInfo *function = nullptr;
  std::vector<Argument> arguments;
};

struct Diagnostic {
  int line = 0;
  std::string message;
};

struct ParseOptions {
  // ANSI code page that the strings of overlaytext (text and face name) and the face name of
  // overlaytextu are converted to from UTF-8.
  int codePage = 932;
};

struct ParseResult {
  std::vector<Call> calls;
  std::vector<Diagnostic> errors;  // empty when the whole script is usable
  bool ok() const { return errors.empty(); }
};

// Parses and checks the whole script text.  Every wrong line gives one diagnostic; when there
// is any, the caller must run none of the calls.
ParseResult parseScript(const std::string &text, const ParseOptions &options = {});

// Whether the function's argument at index is an ANSI string (overlaytext's text, the face
// names), which the parser converts from UTF-8 to the code page.
bool isAnsiArgument(const FunctionInfo &function, size_t index);

}  // namespace render
