// SPDX-License-Identifier: MIT
// P/Invoke declarations of quorvel.dll for C#.
//
// quorvel.dll is a 32-bit DLL: the process that loads it must run as x86 (PlatformTarget
// x86 in the project, not AnyCPU).  Every export uses the C calling convention (cdecl),
// hence CallingConvention.Cdecl on each declaration; VBA's Declare, which only calls
// stdcall functions, cannot call them.  ANSI strings are marshalled in the system's ANSI
// code page (932 on Japanese Windows), as the DLL expects; overlaytextu takes UTF-8.
//
// Units: positions and box edges in tenths of a millimetre, pen widths and character
// spacing in hundredths of a millimetre, font sizes in tenths of a point, angles in tenths
// of a degree.  Vertical values come first (top before left).  Colours: only the low 8 bits
// of each of red, green and blue count.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Quorvel
{
    public static class NativeMethods
    {
        private const string Dll = "quorvel.dll";

        /// <summary>Writes the EAN-13 (JAN) symbol of twelve digits as a monochrome BMP file.</summary>
        /// <param name="digits">The twelve data digits (a thirteenth is drawn in the check digit's place).</param>
        /// <param name="moduleWidth">Pixels per module: 1 or 2 (values below are 1, above are 2).</param>
        /// <param name="barHeight">Rows of the bars, 1 to 128 (clamped).</param>
        /// <param name="guardExtension">Rows by which the guard bars reach below the others, 0 to 64 (clamped).</param>
        /// <param name="fileName">The BMP file to write.</param>
        /// <returns>The check digit 0 to 9; -1 the file cannot be written; -2 the digits are refused.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int barcode01(string digits, int moduleWidth, int barHeight, int guardExtension, string fileName);

        /// <summary>The same EAN-13 picture into a buffer: the exact bytes barcode01 writes.</summary>
        /// <param name="digits">As for barcode01.</param>
        /// <param name="moduleWidth">As for barcode01.</param>
        /// <param name="barHeight">As for barcode01.</param>
        /// <param name="guardExtension">As for barcode01.</param>
        /// <param name="buffer">Receives the BMP file image; null asks for the size needed.</param>
        /// <param name="bufferSize">The buffer's size in bytes.</param>
        /// <returns>With a buffer: the check digit, -1 buffer too small (untouched), -2 digits refused.
        /// With a null buffer: the bytes needed, or -2.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int barcode02(string digits, int moduleWidth, int barHeight, int guardExtension, byte[] buffer, int bufferSize);

        /// <summary>A printer device context with paper size, orientation and duplex set.</summary>
        /// <param name="printerName">The printer's name as the profile's "devices" section lists it; "" the default printer.</param>
        /// <param name="paperSize">The device mode's paper code (9 A4, 43 Japanese postcard); 0 keeps the printer's.</param>
        /// <param name="orientation">1 portrait, 2 landscape; 0 keeps the printer's.</param>
        /// <param name="duplex">1 simplex, 2 long-edge binding, 3 short-edge; 0 keeps the printer's.</param>
        /// <param name="showDialog">Non-zero shows the print dialog first (cancelling it gives IntPtr.Zero).</param>
        /// <returns>The device context (release it with DeleteDC), or IntPtr.Zero.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern IntPtr createdc01(string printerName, int paperSize, int orientation, int duplex, int showDialog);

        /// <summary>Stretches an uncompressed BMP file into the box; a file that fails its checks draws nothing.</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">Top edge.</param>
        /// <param name="left">Left edge.</param>
        /// <param name="bottom">Bottom edge.</param>
        /// <param name="right">Right edge.</param>
        /// <param name="fileName">The BMP file.</param>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern void overlaybmp(IntPtr hdc, int top, int left, int bottom, int right, string fileName);

        /// <summary>Stretches a BMP file image held in memory into the box, as overlaybmp draws a file.</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">Top edge.</param>
        /// <param name="left">Left edge.</param>
        /// <param name="bottom">Bottom edge.</param>
        /// <param name="right">Right edge.</param>
        /// <param name="picture">The BMP file image.</param>
        /// <param name="pictureSize">Its size in bytes.</param>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern void overlaybmp02(IntPtr hdc, int top, int left, int bottom, int right, byte[] picture, int pictureSize);

        /// <summary>The outline of the ellipse inscribed in the box.</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">Top edge.</param>
        /// <param name="left">Left edge.</param>
        /// <param name="bottom">Bottom edge.</param>
        /// <param name="right">Right edge.</param>
        /// <param name="red">Pen colour, red.</param>
        /// <param name="green">Pen colour, green.</param>
        /// <param name="blue">Pen colour, blue.</param>
        /// <param name="penWidth">Pen width in hundredths of a millimetre.</param>
        /// <returns>Non-zero when the pen it made was released.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int overlaycircle(IntPtr hdc, int top, int left, int bottom, int right, int red, int green, int blue, int penWidth);

        /// <summary>A straight line from (startY, startX) to (endY, endX).</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="startY">Start, down from the top.</param>
        /// <param name="startX">Start, across from the left.</param>
        /// <param name="endY">End, down from the top.</param>
        /// <param name="endX">End, across from the left.</param>
        /// <param name="red">Pen colour, red.</param>
        /// <param name="green">Pen colour, green.</param>
        /// <param name="blue">Pen colour, blue.</param>
        /// <param name="penWidth">Pen width in hundredths of a millimetre.</param>
        /// <returns>Non-zero when the pen it made was released.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int overlayline(IntPtr hdc, int startY, int startX, int endY, int endX, int red, int green, int blue, int penWidth);

        /// <summary>A filled and outlined pie, counter-clockwise from startAngle to endAngle (0 is 3 o'clock).</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">Top edge of the ellipse's box.</param>
        /// <param name="left">Left edge.</param>
        /// <param name="bottom">Bottom edge.</param>
        /// <param name="right">Right edge.</param>
        /// <param name="fillRed">Fill colour, red.</param>
        /// <param name="fillGreen">Fill colour, green.</param>
        /// <param name="fillBlue">Fill colour, blue.</param>
        /// <param name="startAngle">Start angle in tenths of a degree.</param>
        /// <param name="endAngle">End angle in tenths of a degree.</param>
        /// <param name="penRed">Outline colour, red.</param>
        /// <param name="penGreen">Outline colour, green.</param>
        /// <param name="penBlue">Outline colour, blue.</param>
        /// <param name="penWidth">Pen width in hundredths of a millimetre.</param>
        /// <returns>Non-zero when the pen it made was released.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int overlaypie(IntPtr hdc, int top, int left, int bottom, int right, int fillRed, int fillGreen, int fillBlue,
                                            int startAngle, int endAngle, int penRed, int penGreen, int penBlue, int penWidth);

        /// <summary>A filled and outlined rectangle.</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">Top edge.</param>
        /// <param name="left">Left edge.</param>
        /// <param name="bottom">Bottom edge.</param>
        /// <param name="right">Right edge.</param>
        /// <param name="fillRed">Fill colour, red.</param>
        /// <param name="fillGreen">Fill colour, green.</param>
        /// <param name="fillBlue">Fill colour, blue.</param>
        /// <param name="penRed">Outline colour, red.</param>
        /// <param name="penGreen">Outline colour, green.</param>
        /// <param name="penBlue">Outline colour, blue.</param>
        /// <param name="penWidth">Pen width in hundredths of a millimetre.</param>
        /// <returns>Non-zero when the pen it made was released.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int overlayrect(IntPtr hdc, int top, int left, int bottom, int right, int fillRed, int fillGreen, int fillBlue,
                                             int penRed, int penGreen, int penBlue, int penWidth);

        /// <summary>The outline of a rectangle with rounded corners.</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">Top edge.</param>
        /// <param name="left">Left edge.</param>
        /// <param name="bottom">Bottom edge.</param>
        /// <param name="right">Right edge.</param>
        /// <param name="cornerHeight">Height of the ellipse that rounds the corners.</param>
        /// <param name="cornerWidth">Width of that ellipse.</param>
        /// <param name="red">Pen colour, red.</param>
        /// <param name="green">Pen colour, green.</param>
        /// <param name="blue">Pen colour, blue.</param>
        /// <param name="penWidth">Pen width in hundredths of a millimetre.</param>
        /// <returns>Non-zero when the pen it made was released.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int overlayrrect(IntPtr hdc, int top, int left, int bottom, int right, int cornerHeight, int cornerWidth,
                                              int red, int green, int blue, int penWidth);

        /// <summary>One line of ANSI text in a font made for this call (Shift-JIS character set, fixed pitch).</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">The text's reference point, down from the top.</param>
        /// <param name="left">The reference point, across from the left.</param>
        /// <param name="text">The text, in the ANSI code page.</param>
        /// <param name="red">Text colour, red.</param>
        /// <param name="green">Text colour, green.</param>
        /// <param name="blue">Text colour, blue.</param>
        /// <param name="faceName">The font's face name, for example "MS Gothic".</param>
        /// <param name="fontHeight">Character height in tenths of a point (negative: cell height).</param>
        /// <param name="fontWidth">Average character width in tenths of a point; 0 the natural width.</param>
        /// <param name="charExtra">Extra space after each character in hundredths of a millimetre.</param>
        /// <param name="bold">Non-zero for bold.</param>
        /// <param name="italic">Non-zero for italic.</param>
        /// <param name="underline">Non-zero for underlined.</param>
        /// <param name="strikeOut">Non-zero for struck out.</param>
        /// <param name="escapement">Angle of the line in tenths of a degree, counter-clockwise.</param>
        /// <param name="orientation">Angle of each character in tenths of a degree.</param>
        /// <returns>Non-zero when the font it made was released.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int overlaytext(IntPtr hdc, int top, int left, string text, int red, int green, int blue, string faceName,
                                             int fontHeight, int fontWidth, int charExtra, int bold, int italic, int underline,
                                             int strikeOut, int escapement, int orientation);

        /// <summary>The same as overlaytext with the text in UTF-8 (the face name stays ANSI).</summary>
        /// <param name="hdc">The device context to draw on.</param>
        /// <param name="top">The text's reference point, down from the top.</param>
        /// <param name="left">The reference point, across from the left.</param>
        /// <param name="text">The text, marshalled as UTF-8.</param>
        /// <param name="red">Text colour, red.</param>
        /// <param name="green">Text colour, green.</param>
        /// <param name="blue">Text colour, blue.</param>
        /// <param name="faceName">The font's face name, in the ANSI code page.</param>
        /// <param name="fontHeight">As for overlaytext.</param>
        /// <param name="fontWidth">As for overlaytext.</param>
        /// <param name="charExtra">As for overlaytext.</param>
        /// <param name="bold">As for overlaytext.</param>
        /// <param name="italic">As for overlaytext.</param>
        /// <param name="underline">As for overlaytext.</param>
        /// <param name="strikeOut">As for overlaytext.</param>
        /// <param name="escapement">As for overlaytext.</param>
        /// <param name="orientation">As for overlaytext.</param>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern void overlaytextu(IntPtr hdc, int top, int left, [MarshalAs(UnmanagedType.LPUTF8Str)] string text,
                                               int red, int green, int blue, string faceName, int fontHeight, int fontWidth,
                                               int charExtra, int bold, int italic, int underline, int strikeOut,
                                               int escapement, int orientation);

        /// <summary>Starts a print job on a printer device context.</summary>
        /// <param name="hdc">The device context createdc01 returned.</param>
        /// <param name="docName">The job's document name.</param>
        /// <returns>The job number (greater than 0), or 0 or less on failure.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int startdoc01(IntPtr hdc, string docName);

        /// <summary>The 21-character customer barcode code string of an address.</summary>
        /// <param name="address">Postal code and address number: at most 20 characters of 0-9, '-' and A-Z.</param>
        /// <param name="code">Receives the code string; it must already hold 22 characters or more
        /// (new StringBuilder(new string(' ', 22), 23)).  Emptied on failure.</param>
        /// <returns>The code buffer.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern IntPtr yubar00(string address, StringBuilder code);

        /// <summary>Writes the customer barcode picture (282 x 28 pixels) as a monochrome BMP file.</summary>
        /// <param name="address">As for yubar00.</param>
        /// <param name="fileName">The BMP file to write.</param>
        /// <returns>0 written; -1 address too long or the file cannot be written; -2 a character not accepted; -3 internal.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int yubar01(string address, string fileName);

        /// <summary>The customer barcode picture into a buffer: the exact bytes yubar01 writes.</summary>
        /// <param name="address">As for yubar00.</param>
        /// <param name="buffer">Receives the BMP file image (1070 bytes); null asks for the size needed.</param>
        /// <param name="bufferSize">The buffer's size in bytes.</param>
        /// <returns>With a buffer: 0, -1 too long or buffer too small, -2, -3 as for yubar01.
        /// With a null buffer: the bytes needed, or the negative result.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int yubar02(string address, byte[] buffer, int bufferSize);

        /// <summary>The size of a data buffer that always suffices for the yubardata functions.</summary>
        public const int AddressDataSize = 21;

        /// <summary>Customer barcode data (the string yubar00, yubar01 and yubar02 take) from a postal code and
        /// part B of the address, the part after its town area name; text in the ANSI code page (932).</summary>
        /// <param name="postalCode">Seven digits, with or without a hyphen after the third.</param>
        /// <param name="addressPartB">The address after its town area name; "" for the postal code alone.</param>
        /// <param name="data">Receives the data; give it a capacity of AddressDataSize.</param>
        /// <param name="dataSize">The capacity of data, its terminator included.</param>
        /// <returns>0 or more: made, the number of address-number characters that did not fit; -1 data null or
        /// too small; -2 postal code not 7 digits; -3 a text null or not valid; -4 nothing of part B belongs in
        /// the barcode.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int yubardata01(string postalCode, string addressPartB, StringBuilder data, int dataSize);

        /// <summary>The same as yubardata01 with the texts in UTF-8.</summary>
        /// <param name="postalCode">As for yubardata01.</param>
        /// <param name="addressPartB">As for yubardata01, marshalled as UTF-8.</param>
        /// <param name="data">As for yubardata01.</param>
        /// <param name="dataSize">As for yubardata01.</param>
        /// <returns>As for yubardata01.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int yubardata01u([MarshalAs(UnmanagedType.LPUTF8Str)] string postalCode,
                                              [MarshalAs(UnmanagedType.LPUTF8Str)] string addressPartB,
                                              StringBuilder data, int dataSize);

        /// <summary>Customer barcode data from a postal code and a full address, cut after its town area
        /// name; text in the ANSI code page (932).</summary>
        /// <param name="postalCode">Seven digits, with or without a hyphen after the third.</param>
        /// <param name="fullAddress">The whole address.</param>
        /// <param name="townName">Its town area name, as the postal data give it.</param>
        /// <param name="data">Receives the data; give it a capacity of AddressDataSize.</param>
        /// <param name="dataSize">The capacity of data, its terminator included.</param>
        /// <returns>As for yubardata01, and -5 when the town area name is empty, longer than 200 characters or
        /// not in the address.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int yubardata02(string postalCode, string fullAddress, string townName, StringBuilder data,
                                             int dataSize);

        /// <summary>The same as yubardata02 with the texts in UTF-8.</summary>
        /// <param name="postalCode">As for yubardata02.</param>
        /// <param name="fullAddress">As for yubardata02, marshalled as UTF-8.</param>
        /// <param name="townName">As for yubardata02, marshalled as UTF-8.</param>
        /// <param name="data">As for yubardata02.</param>
        /// <param name="dataSize">As for yubardata02.</param>
        /// <returns>As for yubardata02.</returns>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int yubardata02u([MarshalAs(UnmanagedType.LPUTF8Str)] string postalCode,
                                              [MarshalAs(UnmanagedType.LPUTF8Str)] string fullAddress,
                                              [MarshalAs(UnmanagedType.LPUTF8Str)] string townName,
                                              StringBuilder data, int dataSize);

        /// <summary>yubar00 with the buffer prepared: the code string, or null when the address is refused.</summary>
        public static string CustomerCode(string address)
        {
            var code = new StringBuilder(new string(' ', 22), 23);
            yubar00(address, code);
            return code.Length == 0 ? null : code.ToString();
        }
    }
}
