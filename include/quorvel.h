// SPDX-License-Identifier: MIT
/* quorvel: barcode pictures, page overlays and print job set-up.
 *
 * Positions are in tenths of a millimetre, pen widths and character spacing
 * in hundredths of a millimetre, font sizes in tenths of a point, angles in
 * tenths of a degree.  Vertical values come first (top before left).
 *
 * Pictures in memory: barcode02 and yubar02 put the exact bytes of the BMP file that
 * barcode01 and yubar01 write into the caller's buffer.  With a null buffer they return
 * the number of bytes the picture needs (the data are checked first, so refused data still
 * give their negative result); with a buffer smaller than that they return -1 and leave
 * the buffer untouched.  overlaybmp02 draws such a file image, or any BMP file held in
 * memory, as overlaybmp draws a file.
 *
 * Customer barcode data from an address: the yubardata functions turn a postal code and
 * an address into the data string that yubar00, yubar01 and yubar02 take (the 7 postal
 * digits and the address number, at most 20 characters), by the Japan Post rules.  The
 * forms ending in u take UTF-8 text, the others code page 932.  Results:
 *    0 or more  made; the number of address-number characters that did not fit
 *   -1          data is null, or dataSize is too small for the data and its terminator
 *               (QUORVEL_ADDRESS_DATA_SIZE bytes always suffice)
 *   -2          the postal code is not 7 digits, with or without a hyphen after the third
 *   -3          a text is null or not valid UTF-8 / code page 932
 *   -4          nothing for the barcode in a part B that is not empty
 *   -5          the town area name is empty, longer than 200 characters or not found
 * On every failure data holds the empty string (when dataSize is at least 1).
 */
#ifndef QUORVEL_H
#define QUORVEL_H

#ifdef _WIN32
#include <windows.h>
#define QUORVEL_CALL __cdecl
#else
/* The device-context handle, opaque.  This header needs nothing else from the Linux
 * layer: programs that only make barcodes include it alone, and programs that draw
 * include quorvel_platform.h as well (before or after), which declares the same type. */
#ifndef QUORVEL_HDC_DEFINED
#define QUORVEL_HDC_DEFINED
typedef struct HDC__ *HDC;
#endif
#define QUORVEL_CALL
#endif

#if defined(QUORVEL_BUILDING) && !defined(_WIN32)
#define QUORVEL_API __attribute__((visibility("default")))
#else
#define QUORVEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* EAN-13 picture of twelve digits; returns the check digit or -1 (file), -2 (data). */
QUORVEL_API int QUORVEL_CALL barcode01(const char *digits, int moduleWidth, int barHeight,
                                       int guardExtension, const char *fileName);

/* The same picture into buffer (bufferSize bytes): the check digit, -1 (buffer too small),
 * -2 (data); with a null buffer the size the picture needs (82 to 6206 bytes). */
QUORVEL_API int QUORVEL_CALL barcode02(const char *digits, int moduleWidth, int barHeight,
                                       int guardExtension, unsigned char *buffer,
                                       int bufferSize);

/* Printer device context with paper size, orientation and duplex adjusted; 0 on failure. */
QUORVEL_API HDC QUORVEL_CALL createdc01(const char *printerName, int paperSize, int orientation,
                                        int duplex, int showDialog);

/* Bitmap file stretched into the box top/left/bottom/right. */
QUORVEL_API void QUORVEL_CALL overlaybmp(HDC hdc, int top, int left, int bottom, int right,
                                         const char *fileName);

/* A BMP file image of pictureSize bytes at picture, stretched into the box; nothing is drawn
 * when the image is not a whole, usable bitmap. */
QUORVEL_API void QUORVEL_CALL overlaybmp02(HDC hdc, int top, int left, int bottom, int right,
                                           const unsigned char *picture, int pictureSize);

/* Outline of the ellipse inscribed in the box. */
QUORVEL_API int QUORVEL_CALL overlaycircle(HDC hdc, int top, int left, int bottom, int right,
                                           int red, int green, int blue, int penWidth);

/* Straight line from (startY, startX) to (endY, endX). */
QUORVEL_API int QUORVEL_CALL overlayline(HDC hdc, int startY, int startX, int endY, int endX,
                                         int red, int green, int blue, int penWidth);

/* Filled and outlined pie between startAngle and endAngle, counter-clockwise from 3 o'clock. */
QUORVEL_API int QUORVEL_CALL overlaypie(HDC hdc, int top, int left, int bottom, int right,
                                        int fillRed, int fillGreen, int fillBlue,
                                        int startAngle, int endAngle,
                                        int penRed, int penGreen, int penBlue, int penWidth);

/* Filled and outlined rectangle. */
QUORVEL_API int QUORVEL_CALL overlayrect(HDC hdc, int top, int left, int bottom, int right,
                                         int fillRed, int fillGreen, int fillBlue,
                                         int penRed, int penGreen, int penBlue, int penWidth);

/* Outline of a rectangle with rounded corners. */
QUORVEL_API int QUORVEL_CALL overlayrrect(HDC hdc, int top, int left, int bottom, int right,
                                          int cornerHeight, int cornerWidth,
                                          int red, int green, int blue, int penWidth);

/* One line of ANSI text in a font made for this call. */
QUORVEL_API int QUORVEL_CALL overlaytext(HDC hdc, int top, int left, const char *text,
                                         int red, int green, int blue, const char *faceName,
                                         int fontHeight, int fontWidth, int charExtra, int bold,
                                         int italic, int underline, int strikeOut,
                                         int escapement, int orientation);

/* The same with UTF-8 text. */
QUORVEL_API void QUORVEL_CALL overlaytextu(HDC hdc, int top, int left, const char *text,
                                           int red, int green, int blue, const char *faceName,
                                           int fontHeight, int fontWidth, int charExtra, int bold,
                                           int italic, int underline, int strikeOut,
                                           int escapement, int orientation);

/* Starts a print job; the platform's StartDoc result. */
QUORVEL_API int QUORVEL_CALL startdoc01(HDC hdc, const char *docName);

/* 21-character customer barcode code string into code (at least 22 characters held); returns code. */
QUORVEL_API char *QUORVEL_CALL yubar00(const char *address, char *code);

/* Customer barcode picture, 282 x 28; 0, -1 (too long or file), -2 (character), -3. */
QUORVEL_API int QUORVEL_CALL yubar01(const char *address, const char *fileName);

/* The same picture into buffer (bufferSize bytes): 0, -1 (too long or buffer too small), -2,
 * -3; with a null buffer the size the picture needs (1070 bytes). */
QUORVEL_API int QUORVEL_CALL yubar02(const char *address, unsigned char *buffer, int bufferSize);

#define QUORVEL_ADDRESS_DATA_SIZE 21

/* Data from the postal code and part B, the address after its town area name (empty for
 * the postal code alone, as for a large-business code). */
QUORVEL_API int QUORVEL_CALL yubardata01(const char *postalCode, const char *addressPartB,
                                         char *data, int dataSize);
QUORVEL_API int QUORVEL_CALL yubardata01u(const char *postalCode, const char *addressPartB,
                                          char *data, int dataSize);

/* Data from the postal code and a full address, cut after townName, its town area name. */
QUORVEL_API int QUORVEL_CALL yubardata02(const char *postalCode, const char *fullAddress,
                                         const char *townName, char *data, int dataSize);
QUORVEL_API int QUORVEL_CALL yubardata02u(const char *postalCode, const char *fullAddress,
                                          const char *townName, char *data, int dataSize);

#ifdef __cplusplus
}
#endif

#endif
