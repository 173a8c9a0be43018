// SPDX-License-Identifier: MIT
/* The Linux drawing, printing and profile layer that quorvel draws through.
 *
 * It offers the device-context, object, text, bitmap, spooler, profile and
 * print-dialog calls that the library makes, under their usual names and with
 * their usual meaning, plus an extension for callers (page device contexts in
 * memory, PNG output, a call trace, a profile location and a print-dialog
 * provider), declared at the end.  What only tests need is declared in
 * quorvel_platform_test.h, which is not installed.
 */
#ifndef QUORVEL_PLATFORM_H
#define QUORVEL_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#if defined(QUORVEL_PLATFORM_BUILDING)
#define QPL_API __attribute__((visibility("default")))
#else
#define QPL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- basic types ---- */
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef uint16_t WCHAR; /* a UTF-16 code unit */
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef void *LPVOID;
typedef DWORD COLORREF;
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef size_t SIZE_T;

typedef void *HANDLE;
typedef void *HGDIOBJ;
/* quorvel.h declares the same handle type for callers that only need the library. */
#ifndef QUORVEL_HDC_DEFINED
#define QUORVEL_HDC_DEFINED
typedef struct HDC__ *HDC;
#endif
typedef struct HPEN__ *HPEN;
typedef struct HBRUSH__ *HBRUSH;
typedef struct HFONT__ *HFONT;
typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;
typedef void *HGLOBAL;

#define TRUE 1
#define FALSE 0

typedef struct tagPOINT { LONG x; LONG y; } POINT, *LPPOINT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT;

/* ---- device capabilities ---- */
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

/* ---- modes ---- */
#define GM_COMPATIBLE 1
#define GM_ADVANCED 2
#define TRANSPARENT 1
#define OPAQUE 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

/* ---- objects ---- */
#define PS_SOLID 0
#define PS_NULL 5
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_FONT 6

#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define PROOF_QUALITY 2
#define FIXED_PITCH 1
#define FF_MODERN 0x30
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define LF_FACESIZE 32

#define CP_ACP 0
#define CP_UTF8 65001

/* ---- device-independent bitmaps ---- */
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020
#define GDI_ERROR 0xFFFFFFFF
#define CLR_INVALID 0xFFFFFFFF

typedef struct tagRGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

/* ---- printing records ---- */
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_COPIES 0x00000100
#define DM_PRINTQUALITY 0x00000400
#define DM_DUPLEX 0x00001000
#define DM_YRESOLUTION 0x00002000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

#define DM_OUT_BUFFER 2
#define DM_IN_BUFFER 8
#define IDOK 1

/* paper codes */
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B4 12
#define DMPAPER_B5 13
#define DMPAPER_ENV_10 20
#define DMPAPER_ENV_DL 27
#define DMPAPER_ENV_C5 28
#define DMPAPER_ENV_C4 30
#define DMPAPER_ENV_C6 31
#define DMPAPER_JAPANESE_POSTCARD 43
#define DMPAPER_JENV_KAKU2 71
#define DMPAPER_JENV_CHOU3 73
#define DMPAPER_JENV_CHOU4 74
#define DMPAPER_JENV_YOU4 91

typedef struct _devicemodeA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
} DEVMODEA, *LPDEVMODEA, *PDEVMODEA;

typedef struct _PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  LPDEVMODEA pDevMode;
  DWORD DesiredAccess;
} PRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPDA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
} PRINTDLGA, *LPPRINTDLGA;

#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

typedef struct tagDEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
} DEVNAMES;

typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

/* ---- device contexts and drawing ---- */
QPL_API int GetDeviceCaps(HDC hdc, int index);
QPL_API int SetGraphicsMode(HDC hdc, int mode);
QPL_API int GetGraphicsMode(HDC hdc);
QPL_API int SetBkMode(HDC hdc, int mode);
QPL_API int GetBkMode(HDC hdc);
QPL_API int SetStretchBltMode(HDC hdc, int mode);
QPL_API int GetStretchBltMode(HDC hdc);
QPL_API int SetTextCharacterExtra(HDC hdc, int extra);
QPL_API int GetTextCharacterExtra(HDC hdc);
QPL_API COLORREF SetTextColor(HDC hdc, COLORREF color);
QPL_API COLORREF GetTextColor(HDC hdc);
QPL_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point);
QPL_API BOOL DeleteDC(HDC hdc);

QPL_API HPEN CreatePen(int style, int width, COLORREF color);
QPL_API HBRUSH CreateSolidBrush(COLORREF color);
QPL_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                          DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                          DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                          DWORD pitchAndFamily, LPCSTR faceName);
QPL_API HGDIOBJ GetStockObject(int index);
QPL_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
QPL_API BOOL DeleteObject(HGDIOBJ object);
QPL_API HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);

QPL_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT oldPosition);
QPL_API BOOL LineTo(HDC hdc, int x, int y);
QPL_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
QPL_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
QPL_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int cornerWidth,
                       int cornerHeight);
QPL_API BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int x1, int y1, int x2,
                 int y2);
QPL_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
QPL_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
QPL_API int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight,
                          int xSrc, int ySrc, int srcWidth, int srcHeight, const void *bits,
                          const BITMAPINFO *info, UINT usage, DWORD rop);

/* ---- text conversion ---- */
QPL_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength,
                                LPWSTR wide, int wideLength);
QPL_API int lstrlenW(LPCWSTR text);

/* ---- text queries: glyphs, face and metrics of the selected font ---- */
#define MB_ERR_INVALID_CHARS 0x00000008
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
/* tmPitchAndFamily bits; note that TMPF_FIXED_PITCH set means a variable-pitch font. */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

/* The fields that the layer fills, in GDI's order and meaning. */
typedef struct tagTEXTMETRICA {
  LONG tmHeight;          /* cell height: ascent + descent */
  LONG tmAscent;          /* baseline to the top of the cell */
  LONG tmDescent;         /* baseline to the bottom of the cell */
  LONG tmInternalLeading; /* cell height minus character height */
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;

/* Glyph indices of the selected font for count UTF-16 code units; with
 * GGI_MARK_NONEXISTING_GLYPHS a character the font lacks gives 0xFFFF.  Returns count,
 * GDI_ERROR on failure. */
QPL_API DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, WORD *indices, DWORD flags);
/* The family name of the font that the selected font resolved to; with a null name the
 * size it needs, its zero included. */
QPL_API int GetTextFaceA(HDC hdc, int size, LPSTR name);
QPL_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics);
QPL_API BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int *fit,
                                   int *extents, SIZE *size);
QPL_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE *size);

/* ---- profile ---- */
QPL_API DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out,
                                DWORD size);
QPL_API BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
QPL_API int wsprintfA(LPSTR out, LPCSTR format, ...);

/* ---- spooler, dialog, jobs ---- */
QPL_API HWND GetForegroundWindow(void);
QPL_API BOOL OpenPrinterA(LPSTR name, HANDLE *printer, LPPRINTER_DEFAULTSA defaults);
QPL_API BOOL ClosePrinter(HANDLE printer);
QPL_API LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName,
                                 PDEVMODEA output, PDEVMODEA input, DWORD mode);
QPL_API BOOL PrintDlgA(LPPRINTDLGA record);
QPL_API DWORD CommDlgExtendedError(void);
QPL_API HDC ResetDCA(HDC hdc, const DEVMODEA *deviceMode);
QPL_API int StartDocA(HDC hdc, const DOCINFOA *info);
QPL_API int StartPage(HDC hdc);
QPL_API int EndPage(HDC hdc);
QPL_API int EndDoc(HDC hdc);
QPL_API int AbortDoc(HDC hdc);

/* ---- named mutexes: one holder at a time, across processes ----
 * A named mutex is held by one handle at a time (a second wait, from this process or
 * another, waits until the holder releases or closes it; it is not recursive).  It is an
 * flock on a lock file in the user's runtime folder ($XDG_RUNTIME_DIR, else
 * /tmp/quorvel-UID), so a holder that ends releases it. */
typedef struct _SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000
#define WAIT_ABANDONED 0x00000080
#define WAIT_TIMEOUT 0x00000102
#define WAIT_FAILED 0xFFFFFFFF
QPL_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
QPL_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
QPL_API BOOL ReleaseMutex(HANDLE mutex);
QPL_API BOOL CloseHandle(HANDLE handle);

QPL_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
QPL_API LPVOID GlobalLock(HGLOBAL block);
QPL_API BOOL GlobalUnlock(HGLOBAL block);
QPL_API HGLOBAL GlobalFree(HGLOBAL block);
QPL_API SIZE_T GlobalSize(HGLOBAL block);

/* ---- extension: pages in memory, trace, objects ---- */

/* A white page in memory of the given size and resolution; null when it cannot be made. */
QPL_API HDC CreatePageDC(int widthPixels, int heightPixels, int dpiX, int dpiY);
/* Writes the page as an 8-bit RGB PNG; non-zero on success.  On failure errno says why and
 * no partly written file is left at path (unless path names something else than a regular
 * file, such as a device).  The level trades time for size; the decoded pixels are the same
 * at every level. */
#define QPL_PNG_DEFAULT 0 /* quick and compact: what SavePagePNG uses */
#define QPL_PNG_FAST 1    /* quicker still, larger files */
#define QPL_PNG_SMALL 2   /* the smallest files, several times slower */
QPL_API BOOL SavePagePNG(HDC hdc, const char *path);
QPL_API BOOL SavePagePNGLevel(HDC hdc, const char *path, int level);
/* The page's pixels as 0x00RRGGBB, row by row from the top, stride in bytes; null for other DCs. */
QPL_API const uint32_t *GetPagePixels(HDC hdc, int *width, int *height, int *strideBytes);

/* The call trace is off until turned on; off, it costs the drawing nothing.  Returns whether
 * it was on before. */
QPL_API BOOL SetCallTraceEnabled(BOOL enabled);
/* The calls made while the trace was on, one line each, "\n"-terminated: the name, then the
 * arguments after the device context, numbers in decimal, strings in double quotes, objects
 * as kind#number (stock objects as kind#stockN).  The trace keeps the newest 8 to 16 MiB of
 * lines; once older lines were dropped the text begins with "# N earlier lines dropped".
 * The text stays valid until the next layer call. */
QPL_API const char *GetCallTrace(void);
/* Empties the trace (whether it is on stays as it is). */
QPL_API void ClearCallTrace(void);

/* ---- extension: profile location and print-dialog provider ---- */

/* Uses this INI file as the user's profile; null returns to the default location, which is
 * $QUORVEL_PROFILE when that is set, else $XDG_CONFIG_HOME/quorvel/profile.ini, else
 * ~/.config/quorvel/profile.ini.  The file is made on the first write, never on a read.
 * Its "devices" section always lists the known printers ("NAME=quorvel,CUPS:NAME" for CUPS
 * destinations, "NAME=quorvel,TEST:NAME" for test printers), and "windows" "device" reads
 * as the CUPS default destination while the file holds no entry of its own. */
QPL_API void SetProfilePath(const char *path);
QPL_API const char *GetProfilePath(void);

/* A print-dialog provider gets the record (hDevMode holding the initial device mode, as
 * GlobalAlloc made it) and the printer name; it returns 1 to accept (it may change the
 * device mode in place or name another printer in chosenPrinter, up to 256 bytes) or 0 to
 * cancel. */
typedef int (*PrintDialogProvider)(LPPRINTDLGA record, const char *printerName,
                                   char *chosenPrinter, void *context);
QPL_API void SetPrintDialogProvider(PrintDialogProvider provider, void *context);


/* ---- extension: documents of many pages ---- */

/* A page that keeps what is drawn on it as vectors, to become one page of a document.  Its
 * size is given in tenths of a millimetre; HORZRES and VERTRES answer it in pixels at the
 * resolution, rounded to the nearest.  Each such page is independent of the others: pages
 * may be made and drawn on different threads at once.  Delete it with DeleteDC. */
QPL_API HDC CreateRecordedPageDC(int widthTenthsMm, int heightTenthsMm, int dpiX, int dpiY);
/* A PDF document under construction; its bytes go to the writer as they are made. */
typedef struct QPL_DOCUMENT QPL_DOCUMENT;
/* Receives the next length bytes of the document; returns non-zero when they were stored. */
typedef BOOL (*DocumentWriter)(void *context, const unsigned char *data, size_t length);
/* Opens a PDF document.  title may be null; creationDate is "YYYY-MM-DDThh:mm:ssZ" or null
 * for a document without a creation time, so that the same pages give the same bytes. */
QPL_API QPL_DOCUMENT *OpenPdfDocument(DocumentWriter writer, void *context, const char *title,
                                      const char *creationDate);
/* Appends a recorded page as the document's next page, of the page's own size.  The page
 * may be deleted afterwards.  Non-zero on success. */
QPL_API BOOL AddDocumentPage(QPL_DOCUMENT *document, HDC recordedPage);
/* The document's next page, of its own size, as a device context that draws straight into
 * the document (cheaper than a recorded page: nothing is kept to be replayed).  One page is
 * open at a time, and the document is drawn on one thread at a time.  EndDocumentPage
 * finishes the page and deletes the device context; a page deleted unfinished (DeleteDC, or
 * CloseDocument while it is open) spoils the document, and CloseDocument then fails. */
QPL_API HDC BeginDocumentPage(QPL_DOCUMENT *document, int widthTenthsMm, int heightTenthsMm,
                              int dpiX, int dpiY);
/* Non-zero when the page was finished and its bytes written. */
QPL_API BOOL EndDocumentPage(QPL_DOCUMENT *document, HDC page);
/* Finishes the document and frees it; non-zero when every page and byte was written. */
QPL_API BOOL CloseDocument(QPL_DOCUMENT *document);

#ifdef __cplusplus
}
#endif

#endif
