// SPDX-License-Identifier: MIT
// Font matching through fontconfig, faces opened through FreeType and drawn by cairo-ft.
#include "text_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "text_codepage.h"

namespace qpl {
namespace {

// Windows' Japanese faces and the free families that stand in for them, best first.
// Names are compared after normalising (see normaliseFaceName).
struct FaceAlias {
  std::vector<const char *> names;
  std::vector<const char *> families;
};

const std::vector<FaceAlias> &faceAliases() {
  static const std::vector<FaceAlias> aliases = {
      {{"msgothic", "msゴシック"},
       {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "VL Gothic", "TakaoGothic"}},
      {{"mspgothic", "msｐゴシック", "msuigothic"},
       {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic",
        "IPAGothic"}},
      {{"msmincho", "ms明朝"}, {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"}},
      {{"mspmincho", "msｐ明朝"},
       {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoPMincho", "IPAMincho"}},
      {{"meiryo", "メイリオ", "meiryoui", "yugothic", "游ゴシック", "yugothicui"},
       {"IPAexGothic", "IPAPGothic", "Noto Sans CJK JP", "IPAGothic"}},
      {{"yumincho", "游明朝"}, {"IPAexMincho", "IPAPMincho", "Noto Serif CJK JP", "IPAMincho"}},
  };
  return aliases;
}

// Lower-case ASCII, full-width ASCII folded to ASCII (so "ＭＳ" equals "MS"), spaces
// (also the ideographic one) dropped.  Full-width Latin letters fold to their ASCII
// form and then to lower case, which turns "Ｐ" into "p"; the table uses that form.
std::string normaliseFaceName(const std::u16string &name) {
  std::u32string folded;
  for (char32_t c : utf16ToCodePoints(reinterpret_cast<const WCHAR *>(name.data()), name.size())) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
    if (c == ' ' || c == 0x3000) continue;
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    folded += c;
  }
  return codePointsToUtf8(folded);
}

const FaceAlias *findAlias(const std::string &normalised) {
  for (const FaceAlias &alias : faceAliases())
    for (const char *name : alias.names)
      if (normalised == name) return &alias;
  return nullptr;
}

// Readings of the face name's bytes: first in the code page of the font's character
// set, then as UTF-8 and as Shift-JIS, keeping those that decode without error.
std::vector<std::u16string> faceNameReadings(const LogicalFont &logical) {
  std::vector<std::u16string> readings;
  const std::string &raw = logical.faceName;
  UINT pages[] = {codePageOfCharSet(logical.charSet), CP_UTF8, kCodePageShiftJis};
  for (UINT page : pages) {
    Utf16Text t = decodeCodePage(page, raw.data(), raw.size(), true);
    if (t.ok && std::find(readings.begin(), readings.end(), t.text) == readings.end())
      readings.push_back(t.text);
  }
  if (readings.empty()) readings.push_back(decodeCodePage(kAnsiCodePage, raw.data(), raw.size(), false).text);
  return readings;
}

std::string utf16ToUtf8(const std::u16string &text) {
  return codePointsToUtf8(
      utf16ToCodePoints(reinterpret_cast<const WCHAR *>(text.data()), text.size()));
}

bool coversJapanese(FcPattern *pattern) {
  FcLangSet *langs = nullptr;
  return FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, reinterpret_cast<const FcChar8 *>("ja")) == FcLangEqual;
}

// The family name to report: the English one where the font has names in several
// languages, else the first.
std::string familyOf(FcPattern *pattern) {
  FcChar8 *first = nullptr;
  for (int i = 0;; ++i) {
    FcChar8 *family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, i, &family) != FcResultMatch) break;
    if (!first) first = family;
    FcChar8 *lang = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
        std::string(reinterpret_cast<char *>(lang)) == "en")
      return reinterpret_cast<char *>(family);
  }
  return first ? reinterpret_cast<char *>(first) : "";
}

FcPattern *buildRequest(const LogicalFont &logical, bool withFamilies) {
  FcPattern *request = FcPatternCreate();
  bool japanese = logical.charSet == SHIFTJIS_CHARSET;
  if (withFamilies) {
    const FaceAlias *alias = nullptr;
    std::vector<std::u16string> readings = faceNameReadings(logical);
    for (const std::u16string &reading : readings)
      if ((alias = findAlias(normaliseFaceName(reading))) != nullptr) break;
    if (alias) {
      japanese = true;
      for (const char *family : alias->families)
        FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    } else if (!logical.faceName.empty()) {
      std::string family = utf16ToUtf8(readings.front());
      FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    }
  }
  if (japanese) FcPatternAddString(request, FC_LANG, reinterpret_cast<const FcChar8 *>("ja"));
  if ((logical.pitchAndFamily & 3) == FIXED_PITCH) FcPatternAddInteger(request, FC_SPACING, FC_MONO);
  int weight = logical.weight <= 0 ? FW_NORMAL : std::min(logical.weight, 1000);
  FcPatternAddDouble(request, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
  FcPatternAddInteger(request, FC_SLANT, logical.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(request, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  return request;
}

FcPattern *matchPattern(const LogicalFont &logical) {
  FcPattern *request = buildRequest(logical, true);
  FcResult result = FcResultNoMatch;
  FcPattern *matched = FcFontMatch(nullptr, request, &result);
  FcPatternDestroy(request);
  // A Japanese character set outweighs the face name, as in GDI's font mapper: when the
  // named face lacks Japanese, take the best Japanese font instead, if there is one.
  if (logical.charSet == SHIFTJIS_CHARSET && (!matched || !coversJapanese(matched))) {
    FcPattern *retry = buildRequest(logical, false);
    FcPattern *second = FcFontMatch(nullptr, retry, &result);
    FcPatternDestroy(retry);
    if (second && coversJapanese(second)) {
      if (matched) FcPatternDestroy(matched);
      matched = second;
    } else if (second) {
      FcPatternDestroy(second);
    }
  }
  return matched;
}

// Reads the metrics straight from the face, before any other thread can draw with it.
void readMetrics(MatchedFont &font, FT_Face face, FcPattern *matched, bool italic) {
  FcBool scalable = FcTrue;
  FcPatternGetBool(matched, FC_SCALABLE, 0, &scalable);
  font.outline = scalable != FcFalse;

  int em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  font.unitsPerEm = em;
  font.shearItalic = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  font.ascent = face->ascender;
  font.descent = -face->descender;
  font.maxAdvance = face->max_advance_width > 0 ? face->max_advance_width : em;
  if (face->underline_thickness > 0) {
    font.underlinePosition = face->underline_position;
    font.underlineThickness = face->underline_thickness;
  } else {
    font.underlinePosition = -em / 10;
    font.underlineThickness = std::max(1, em / 20);
  }
  font.strikeoutPosition = em / 4;
  font.strikeoutSize = font.underlineThickness;
  int average = 0;
  auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    // GDI's cell is the Windows ascent and descent.
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      font.ascent = os2->usWinAscent;
      font.descent = os2->usWinDescent;
    }
    if (os2->yStrikeoutSize > 0) {
      font.strikeoutPosition = os2->yStrikeoutPosition;
      font.strikeoutSize = os2->yStrikeoutSize;
    }
    average = os2->xAvgCharWidth;
  }
  if (font.ascent + font.descent <= 0) font.ascent = em * 4 / 5, font.descent = em / 5;
  // The pitch comes from the font itself: the matched pattern carries the request's
  // spacing for a font that states none.  A font whose "i" and "M" advance alike is
  // fixed pitch too; Japanese fonts with full-width characters beside the half-width
  // ones often do not say so otherwise.
  auto advance = [face](FT_ULong character) -> long {
    FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (!glyph || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return 0;
    return face->glyph->advance.x;
  };
  long xAdvance = advance('x'), iAdvance = advance('i'), mAdvance = advance('M');
  font.fixedPitch = FT_IS_FIXED_WIDTH(face) || (iAdvance > 0 && iAdvance == mAdvance);
  // A fixed-pitch Japanese font's average width is that of its half-width characters,
  // which the OS/2 average over all glyphs (mostly full-width) overstates; the advance
  // of "x" is that width in any font.
  if (font.fixedPitch && xAdvance > 0) average = static_cast<int>(xAdvance);
  if (average <= 0) average = xAdvance > 0 ? static_cast<int>(xAdvance) : em / 2;
  font.averageWidth = average;
}

// The layer opens every FreeType face itself, on a library of its own, and hands the
// open face to Cairo.  Cairo's own faces made from fontconfig patterns share one FreeType
// library and are closed and reopened behind the caller's back when more than a few font
// files are in use, which races with other threads drawing with them.  A face given to
// Cairo stays open until Cairo lets go of it, and Cairo serialises its glyph loading per
// face; opening and closing faces on the shared library is serialised here.
// Both live as long as the process, so that threads ending after main still close their
// faces safely.
std::mutex &libraryMutex = *new std::mutex;
FT_Library library = nullptr;
const cairo_user_data_key_t kFaceKey = {};
std::atomic<unsigned long> lastFontId{0};

void closeFace(void *face) { closeFontFile(static_cast<FT_Face>(face)); }

// FreeType load flags from the rendering settings that fontconfig put in the match
// (hinting, its style and the autohinter), as Cairo derives them from a pattern.
int loadFlagsOf(FcPattern *matched) {
  FcBool hinting = FcTrue, autohint = FcFalse;
  int style = FC_HINT_SLIGHT;
  FcPatternGetBool(matched, FC_HINTING, 0, &hinting);
  FcPatternGetInteger(matched, FC_HINT_STYLE, 0, &style);
  FcPatternGetBool(matched, FC_AUTOHINT, 0, &autohint);
  int flags = FT_LOAD_DEFAULT;
  if (!hinting || style == FC_HINT_NONE) flags |= FT_LOAD_NO_HINTING;
  else if (style == FC_HINT_SLIGHT) flags |= FT_LOAD_TARGET_LIGHT;
  if (autohint) flags |= FT_LOAD_FORCE_AUTOHINT;
  return flags;
}

// A Cairo face that owns the FreeType face; null when the font file cannot be opened.
cairo_font_face_t *cairoFaceFor(FT_Face face, int loadFlags, bool embolden) {
  cairo_font_face_t *result = cairo_ft_font_face_create_for_ft_face(face, loadFlags);
  if (cairo_font_face_set_user_data(result, &kFaceKey, face, closeFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(result);
    closeFace(face);
    return nullptr;
  }
  if (embolden) cairo_ft_font_face_set_synthesize(result, CAIRO_FT_SYNTHESIZE_BOLD);
  return result;
}

std::shared_ptr<MatchedFont> createMatch(const LogicalFont &logical) {
  auto font = std::make_shared<MatchedFont>();
  FcPattern *matched = matchPattern(logical);
  FcChar8 *file = nullptr;
  if (matched && FcPatternGetString(matched, FC_FILE, 0, &file) == FcResultMatch && file) {
    font->file = reinterpret_cast<const char *>(file);
    FcPatternGetInteger(matched, FC_INDEX, 0, &font->faceIndex);
  }
  FT_Face face = font->file.empty() ? nullptr : openFontFile(font->file, font->faceIndex);
  if (face) {
    int weight = logical.weight <= 0 ? FW_NORMAL : logical.weight;
    double matchedWeight = FC_WEIGHT_REGULAR;
    FcPatternGetDouble(matched, FC_WEIGHT, 0, &matchedWeight);
    FcBool embolden = FcFalse;
    FcPatternGetBool(matched, FC_EMBOLDEN, 0, &embolden);
    // Bold asked for and the font has none: let FreeType embolden it (fontconfig's
    // own rule for this may be missing from the configuration).
    if (weight >= 600 && matchedWeight < FC_WEIGHT_DEMIBOLD) embolden = FcTrue;
    font->japanese = coversJapanese(matched);
    font->family = familyOf(matched);
    for (const char *mark : {"Serif", "Mincho", "Roman", "Times", "Bookman", "Century"})
      if (font->family.find(mark) != std::string::npos) font->serif = true;
    // The slant of a font without an italic face is made when drawing (shearItalic).
    readMetrics(*font, face, matched, logical.italic != 0);
    font->verticalForms = readVerticalForms(face);
    font->loadFlags = loadFlagsOf(matched);
    font->embolden = embolden != FcFalse;
    font->face = cairoFaceFor(face, font->loadFlags, font->embolden);
    if (font->face) font->id = ++lastFontId;
  }
  if (!font->face)
    font->face = cairo_toy_font_face_create("", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  if (matched) FcPatternDestroy(matched);
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, 100, 100);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t *options = cairo_font_options_create();
  font->probe = cairo_scaled_font_create(font->face, &size, &identity, options);
  cairo_font_options_destroy(options);
  return font;
}

std::string cacheKey(const LogicalFont &logical) {
  std::string key = logical.faceName;
  key += '\0';
  key += std::to_string(logical.charSet) + ',' + std::to_string(logical.pitchAndFamily & 3) + ',' +
         std::to_string(logical.weight) + ',' + (logical.italic ? "i" : "r");
  return key;
}

// Matches by request.  A program that asks for ever new faces would make it grow without
// end, so it starts afresh past a limit; fonts still in use live on through their owners.
// The cache lives as long as the process and is never destroyed, so that a thread still
// drawing while the program exits finds it intact.
constexpr size_t kCacheLimit = 256;
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<MatchedFont>> &cache =
    *new std::map<std::string, std::shared_ptr<MatchedFont>>;

// One thread's Cairo faces by font id, bounded as the fonts are: past the limit it starts
// afresh (faces still in use by Cairo live on through Cairo's own references).
class ThreadFaces {
 public:
  ThreadFaces() = default;
  ThreadFaces(const ThreadFaces &) = delete;
  ThreadFaces &operator=(const ThreadFaces &) = delete;
  ~ThreadFaces() { clear(); }

  cairo_font_face_t *face(const MatchedFont &font) {
    if (font.id == 0 || font.file.empty()) return font.face;
    auto found = faces_.find(font.id);
    if (found != faces_.end()) return found->second;
    if (faces_.size() >= kFaceLimit) clear();
    FT_Face file = openFontFile(font.file, font.faceIndex);
    cairo_font_face_t *face = file ? cairoFaceFor(file, font.loadFlags, font.embolden) : nullptr;
    if (!face) return font.face;
    faces_.emplace(font.id, face);
    return face;
  }

 private:
  static constexpr size_t kFaceLimit = 64;

  void clear() {
    for (auto &entry : faces_) cairo_font_face_destroy(entry.second);
    faces_.clear();
  }

  std::map<unsigned long, cairo_font_face_t *> faces_;
};

thread_local ThreadFaces threadFaces;

}  // namespace

cairo_font_face_t *threadFontFace(const MatchedFont &font) { return threadFaces.face(font); }

namespace {

// A font file mapped into memory once for all the faces opened on it (the shared face, each
// thread's own, its bold made by FreeType), so that the file's pages are in the process once
// however many threads draw with it.  Used under libraryMutex; unmapped with its last face.
struct MappedFontFile {
  std::string path;
  const FT_Byte *data = nullptr;
  size_t size = 0;
  int faces = 0;
};

std::map<std::string, MappedFontFile *> &mappedFiles = *new std::map<std::string, MappedFontFile *>;

MappedFontFile *mapFontFile(const std::string &path) {
  auto found = mappedFiles.find(path);
  if (found != mappedFiles.end()) return found->second;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  void *data = MAP_FAILED;
  if (::fstat(fd, &info) == 0 && info.st_size > 0)
    data = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (data == MAP_FAILED) return nullptr;
  auto *mapped = new MappedFontFile;
  mapped->path = path;
  mapped->data = static_cast<const FT_Byte *>(data);
  mapped->size = static_cast<size_t>(info.st_size);
  mappedFiles.emplace(path, mapped);
  return mapped;
}

// Called by FT_Done_Face (under libraryMutex) for a face opened on a mapped file.
void releaseMappedFile(void *object) {
  auto *mapped = static_cast<MappedFontFile *>(static_cast<FT_Face>(object)->generic.data);
  if (!mapped || --mapped->faces > 0) return;
  ::munmap(const_cast<FT_Byte *>(mapped->data), mapped->size);
  mappedFiles.erase(mapped->path);
  delete mapped;
}

}  // namespace

FT_Face openFontFile(const std::string &file, int faceIndex) {
  std::lock_guard<std::mutex> lock(libraryMutex);
  if (!library && FT_Init_FreeType(&library) != 0) {
    library = nullptr;
    return nullptr;
  }
  FT_Face face = nullptr;
  if (MappedFontFile *mapped = mapFontFile(file)) {
    if (FT_New_Memory_Face(library, mapped->data, static_cast<FT_Long>(mapped->size), faceIndex,
                           &face) == 0) {
      ++mapped->faces;
      face->generic.data = mapped;
      face->generic.finalizer = releaseMappedFile;
      return face;
    }
    if (mapped->faces == 0) {
      ::munmap(const_cast<FT_Byte *>(mapped->data), mapped->size);
      mappedFiles.erase(mapped->path);
      delete mapped;
    }
    return nullptr;
  }
  // A file that cannot be mapped (a pipe, say) is read by FreeType itself.
  if (FT_New_Face(library, file.c_str(), faceIndex, &face) != 0) return nullptr;
  return face;
}

void closeFontFile(FT_Face face) {
  std::lock_guard<std::mutex> lock(libraryMutex);
  FT_Done_Face(face);
}

MatchedFont::~MatchedFont() {
  if (probe) cairo_scaled_font_destroy(probe);
  if (face) cairo_font_face_destroy(face);
}

bool isVerticalFace(const LogicalFont &logical) {
  return !logical.faceName.empty() && logical.faceName[0] == '@';
}

std::shared_ptr<const MatchedFont> matchFont(const LogicalFont &requested) {
  LogicalFont logical = requested;
  if (isVerticalFace(logical)) logical.faceName.erase(0, 1);
  std::string key = cacheKey(logical);
  std::lock_guard<std::mutex> lock(cacheMutex);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  if (cache.size() >= kCacheLimit) cache.clear();
  std::shared_ptr<MatchedFont> font = createMatch(logical);
  cache.emplace(key, font);
  return font;
}

constexpr double kMaxEm = 32768;

FontInstance instantiateFont(const LogicalFont &logical, int dpiY) {
  FontInstance instance;
  instance.font = matchFont(logical);
  const MatchedFont &font = *instance.font;
  double em;
  double cell = static_cast<double>(font.ascent + font.descent);
  if (logical.height < 0) {
    em = -static_cast<double>(logical.height);
  } else {
    // Height 0 is GDI's default, a cell of 16 pixels at 96 dots per inch.
    double height = logical.height > 0 ? logical.height : std::round(16.0 * (dpiY > 0 ? dpiY : 96) / 96.0);
    em = height * font.unitsPerEm / cell;
  }
  // Sizes beyond any page are cut to one that Cairo still draws.
  bool cut = em > kMaxEm;
  em = std::min(em, kMaxEm);
  instance.emSize = em;
  double scale = em / font.unitsPerEm;
  instance.ascent = static_cast<int>(std::lround(font.ascent * scale));
  if (logical.height >= 0 && !cut) {
    // A cell height is kept exactly, as GDI reports it.
    instance.height = static_cast<int>(std::lround(em * cell / font.unitsPerEm));
    instance.descent = instance.height - instance.ascent;
  } else {
    instance.descent = static_cast<int>(std::lround(font.descent * scale));
    instance.height = instance.ascent + instance.descent;
  }
  // Widths follow the whole pixels per em that GDI scales them at.
  double natural = font.averageWidth * std::max(1.0, std::round(em)) / font.unitsPerEm;
  long long wanted = logical.width < 0 ? -static_cast<long long>(logical.width) : logical.width;
  if (wanted > 0 && natural > 0) {
    wanted = std::min<long long>(wanted, 32768);
    instance.scaleX = wanted / natural;
    instance.averageWidth = static_cast<int>(wanted);
  } else {
    instance.averageWidth = static_cast<int>(std::lround(natural));
  }
  return instance;
}

// Through Cairo, which loads glyphs from the same face on other threads: it serialises
// its own use of the face, while a face locked through cairo-ft is not kept locked.
unsigned glyphIndex(const MatchedFont &font, unsigned long codePoint) {
  if (!font.probe || cairo_scaled_font_get_type(font.probe) != CAIRO_FONT_TYPE_FT) return 0;
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) return 0;
  std::string utf8 = codePointsToUtf8(std::u32string(1, static_cast<char32_t>(codePoint)));
  cairo_glyph_t *glyphs = nullptr;
  int count = 0;
  cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      font.probe, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
      nullptr, nullptr);
  unsigned index = status == CAIRO_STATUS_SUCCESS && count == 1 ? glyphs[0].index : 0;
  if (glyphs) cairo_glyph_free(glyphs);
  return index;
}

}  // namespace qpl
