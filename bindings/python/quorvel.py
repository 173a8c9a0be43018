# SPDX-License-Identifier: MIT
"""quorvel from Python through ctypes: the barcodes, the overlays, print job set-up and,
on Linux, pages in memory drawn by the platform layer.

    import quorvel
    q = quorvel.Quorvel()                       # finds libquorvel.so.1
    q.customer_data("263-0023", "3丁目1-1")     # ('26300233-1-1', 0)
    q.customer_code("26300233-1-1")             # '26300233-1-1ddddddddh'
    check, picture = q.ean13_picture("490123456789")
    with q.page(2480, 3508, 300, 300) as page:  # A4 at 300 dpi, white
        q.overlay_rect(page, 100, 100, 300, 400, (255, 255, 0), (255, 0, 0), 50)
        page.save_png("page.png")

Positions are in tenths of a millimetre, pen widths and character spacing in hundredths
of a millimetre, font sizes in tenths of a point, angles in tenths of a degree; vertical
values come first.  Colours are (red, green, blue) tuples.  ANSI strings (overlay_text's
text and every face name) are encoded in code page 932; overlay_textu's text in UTF-8.
Refused input raises ValueError, a file that cannot be written OSError.
"""
import ctypes
import ctypes.util
import os

__all__ = ["Quorvel", "Page"]

_HDC = ctypes.c_void_p
_STR = ctypes.c_char_p
_INT = ctypes.c_int
_BUF = ctypes.POINTER(ctypes.c_ubyte)

# Each export: result type and argument types, as include/quorvel.h declares them.
_SIGNATURES = {
    "barcode01": (_INT, [_STR, _INT, _INT, _INT, _STR]),
    "barcode02": (_INT, [_STR, _INT, _INT, _INT, _BUF, _INT]),
    "createdc01": (_HDC, [_STR, _INT, _INT, _INT, _INT]),
    "overlaybmp": (None, [_HDC, _INT, _INT, _INT, _INT, _STR]),
    "overlaybmp02": (None, [_HDC, _INT, _INT, _INT, _INT, _BUF, _INT]),
    "overlaycircle": (_INT, [_HDC] + [_INT] * 8),
    "overlayline": (_INT, [_HDC] + [_INT] * 8),
    "overlaypie": (_INT, [_HDC] + [_INT] * 13),
    "overlayrect": (_INT, [_HDC] + [_INT] * 11),
    "overlayrrect": (_INT, [_HDC] + [_INT] * 10),
    "overlaytext": (_INT, [_HDC, _INT, _INT, _STR, _INT, _INT, _INT, _STR] + [_INT] * 9),
    "overlaytextu": (None, [_HDC, _INT, _INT, _STR, _INT, _INT, _INT, _STR] + [_INT] * 9),
    "startdoc01": (_INT, [_HDC, _STR]),
    "yubar00": (ctypes.c_char_p, [_STR, ctypes.c_char_p]),
    "yubar01": (_INT, [_STR, _STR]),
    "yubar02": (_INT, [_STR, _BUF, _INT]),
    "yubardata01": (_INT, [_STR, _STR, ctypes.c_char_p, _INT]),
    "yubardata01u": (_INT, [_STR, _STR, ctypes.c_char_p, _INT]),
    "yubardata02": (_INT, [_STR, _STR, _STR, ctypes.c_char_p, _INT]),
    "yubardata02u": (_INT, [_STR, _STR, _STR, ctypes.c_char_p, _INT]),
}

# What the yubardata functions' negative results mean.
_DATA_REFUSALS = {
    -2: "the postal code is not 7 digits",
    -3: "a text is not valid",
    -4: "nothing of part B belongs in the barcode",
    -5: "the town area name is empty, too long or not in the address",
}
_DATA_SIZE = 21  # QUORVEL_ADDRESS_DATA_SIZE

# The platform layer's page calls (Linux only).
_PAGE_SIGNATURES = {
    "CreatePageDC": (_HDC, [_INT, _INT, _INT, _INT]),
    "SavePagePNG": (_INT, [_HDC, _STR]),
    "GetPagePixels": (ctypes.POINTER(ctypes.c_uint32),
                      [_HDC, ctypes.POINTER(_INT), ctypes.POINTER(_INT), ctypes.POINTER(_INT)]),
    "DeleteDC": (_INT, [_HDC]),
    "StartPage": (_INT, [_HDC]),
    "EndPage": (_INT, [_HDC]),
    "EndDoc": (_INT, [_HDC]),
}


def _bind(library, signatures):
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments


def _load(name, directory):
    """A shared library by its versioned name, from `directory` when given."""
    if directory:
        return ctypes.CDLL(os.path.join(directory, name))
    try:
        return ctypes.CDLL(name)
    except OSError:
        found = ctypes.util.find_library(name.split(".")[0][3:])
        if not found:
            raise
        return ctypes.CDLL(found)


def _path(name):
    return os.fsencode(name)


def _colour(rgb):
    red, green, blue = rgb
    return [int(red), int(green), int(blue)]


class Page:
    """A white page in memory (the platform layer's CreatePageDC), usable as a device
    context; deleted when the `with` block ends or on close()."""

    def __init__(self, quorvel, width, height, dpi_x, dpi_y):
        self._platform = quorvel.platform
        self.handle = self._platform.CreatePageDC(width, height, dpi_x, dpi_y)
        if not self.handle:
            raise ValueError("no page of %d x %d pixels at %d x %d dpi" % (width, height, dpi_x, dpi_y))
        self.width, self.height = width, height

    @property
    def _as_parameter_(self):
        return self.handle

    def pixel(self, x, y):
        """(red, green, blue) of the pixel at x, y (y from the top)."""
        width, height, stride = _INT(), _INT(), _INT()
        pixels = self._platform.GetPagePixels(self.handle, ctypes.byref(width), ctypes.byref(height),
                                              ctypes.byref(stride))
        if not pixels or not (0 <= x < width.value and 0 <= y < height.value):
            raise IndexError("no pixel at %d, %d" % (x, y))
        value = pixels[y * (stride.value // 4) + x]
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def save_png(self, file_name):
        if not self._platform.SavePagePNG(self.handle, _path(file_name)):
            raise OSError("cannot write %s" % file_name)

    def close(self):
        if self.handle:
            self._platform.DeleteDC(self.handle)
            self.handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Quorvel:
    """The library's functions.  `library_dir` names the folder of libquorvel.so.1 (and
    libquorvel_platform.so.1); otherwise $QUORVEL_LIBRARY_DIR, then the system's search."""

    def __init__(self, library_dir=None):
        library_dir = library_dir or os.environ.get("QUORVEL_LIBRARY_DIR")
        if os.name == "nt":
            # The DLL's exports are cdecl, so CDLL (not WinDLL) calls them.
            self.library = _load("quorvel.dll", library_dir)
            self.platform = None
        else:
            # The platform layer first, so that the library finds it loaded.
            self.platform = _load("libquorvel_platform.so.1", library_dir)
            self.library = _load("libquorvel.so.1", library_dir)
            _bind(self.platform, _PAGE_SIGNATURES)
        _bind(self.library, _SIGNATURES)

    # ---- barcodes ----
    def _data(self, result, data):
        if result < 0:
            raise ValueError(_DATA_REFUSALS.get(result, "refused (%d)" % result))
        return data.value.decode("ascii"), result

    @staticmethod
    def _address_texts(*texts):
        """The texts as the library takes them, and whether they are code page 932: str
        goes to the UTF-8 functions, bytes (code page 932, as read from a Japanese file)
        to the ANSI ones; the texts of one call are all of one kind."""
        if all(isinstance(t, bytes) for t in texts):
            return list(texts), True
        if all(isinstance(t, str) for t in texts):
            return [t.encode("utf-8") for t in texts], False
        raise TypeError("give all texts as str (UTF-8) or all as bytes (code page 932)")

    def customer_data(self, postal_code, address_part_b=""):
        """(data, characters left out) for the customer barcode from the postal code and
        part B, the address after its town area name (yubardata01u, or yubardata01 for
        bytes in code page 932)."""
        texts, ansi = self._address_texts(postal_code, address_part_b)
        function = self.library.yubardata01 if ansi else self.library.yubardata01u
        data = ctypes.create_string_buffer(_DATA_SIZE)
        return self._data(function(*texts, data, _DATA_SIZE), data)

    def customer_data_from_address(self, postal_code, full_address, town_name):
        """The same from a full address, cut after its town area name (yubardata02u, or
        yubardata02 for bytes in code page 932)."""
        texts, ansi = self._address_texts(postal_code, full_address, town_name)
        function = self.library.yubardata02 if ansi else self.library.yubardata02u
        data = ctypes.create_string_buffer(_DATA_SIZE)
        return self._data(function(*texts, data, _DATA_SIZE), data)

    def customer_code(self, address):
        """The 21-character customer barcode code string of `address` (yubar00)."""
        code = ctypes.create_string_buffer(b" " * 22, 23)  # the library needs 22 characters held
        self.library.yubar00(address.encode("ascii", "replace"), code)
        if not code.value:
            raise ValueError("address refused: %r" % address)
        return code.value.decode("ascii")

    def customer_barcode(self, address, file_name):
        """Writes the customer barcode picture (282 x 28) as a BMP file (yubar01)."""
        result = self.library.yubar01(address.encode("ascii", "replace"), _path(file_name))
        if result == -1 and len(address) <= 20:
            raise OSError("cannot write %s" % file_name)
        if result != 0:
            raise ValueError("address refused (%d): %r" % (result, address))

    def customer_picture(self, address):
        """The customer barcode picture's BMP file bytes (yubar02)."""
        data = address.encode("ascii", "replace")
        needed = self.library.yubar02(data, None, 0)
        if needed < 0:
            raise ValueError("address refused (%d): %r" % (needed, address))
        buffer = (ctypes.c_ubyte * needed)()
        result = self.library.yubar02(data, buffer, needed)
        if result != 0:
            raise ValueError("address refused (%d): %r" % (result, address))
        return bytes(buffer)

    def ean13(self, digits, file_name, module_width=2, bar_height=60, guard_extension=5):
        """Writes the EAN-13 picture of the 12 data digits; returns the check digit (barcode01)."""
        check = self.library.barcode01(digits.encode("ascii", "replace"), module_width, bar_height,
                                       guard_extension, _path(file_name))
        if check == -1:
            raise OSError("cannot write %s" % file_name)
        if check < 0:
            raise ValueError("digits refused: %r" % digits)
        return check

    def ean13_picture(self, digits, module_width=2, bar_height=60, guard_extension=5):
        """(check digit, BMP file bytes) of the EAN-13 picture (barcode02)."""
        data = digits.encode("ascii", "replace")
        needed = self.library.barcode02(data, module_width, bar_height, guard_extension, None, 0)
        if needed < 0:
            raise ValueError("digits refused: %r" % digits)
        buffer = (ctypes.c_ubyte * needed)()
        check = self.library.barcode02(data, module_width, bar_height, guard_extension, buffer, needed)
        if check < 0:
            raise ValueError("digits refused: %r" % digits)
        return check, bytes(buffer)

    # ---- overlays ----
    def overlay_line(self, hdc, start_y, start_x, end_y, end_x, colour=(0, 0, 0), pen_width=30):
        return self.library.overlayline(hdc, start_y, start_x, end_y, end_x, *_colour(colour), pen_width)

    def overlay_circle(self, hdc, top, left, bottom, right, colour=(0, 0, 0), pen_width=30):
        return self.library.overlaycircle(hdc, top, left, bottom, right, *_colour(colour), pen_width)

    def overlay_rect(self, hdc, top, left, bottom, right, fill=(255, 255, 255), pen=(0, 0, 0),
                     pen_width=30):
        return self.library.overlayrect(hdc, top, left, bottom, right, *_colour(fill), *_colour(pen),
                                        pen_width)

    def overlay_rrect(self, hdc, top, left, bottom, right, corner_height, corner_width,
                      colour=(0, 0, 0), pen_width=30):
        return self.library.overlayrrect(hdc, top, left, bottom, right, corner_height, corner_width,
                                         *_colour(colour), pen_width)

    def overlay_pie(self, hdc, top, left, bottom, right, start_angle, end_angle,
                    fill=(255, 255, 255), pen=(0, 0, 0), pen_width=30):
        return self.library.overlaypie(hdc, top, left, bottom, right, *_colour(fill), start_angle,
                                       end_angle, *_colour(pen), pen_width)

    def _text(self, function, hdc, top, left, text, colour, face_name, font_height, font_width,
              char_extra, bold, italic, underline, strike_out, escapement, orientation):
        return function(hdc, top, left, text, *_colour(colour), face_name.encode("cp932"),
                        font_height, font_width, char_extra, int(bold), int(italic),
                        int(underline), int(strike_out), escapement, orientation)

    def overlay_text(self, hdc, top, left, text, colour=(0, 0, 0), face_name="MS Gothic",
                     font_height=105, font_width=0, char_extra=0, bold=False, italic=False,
                     underline=False, strike_out=False, escapement=0, orientation=0):
        """One line of text, passed to the ANSI function in code page 932 (overlaytext)."""
        return self._text(self.library.overlaytext, hdc, top, left, text.encode("cp932"), colour,
                          face_name, font_height, font_width, char_extra, bold, italic, underline,
                          strike_out, escapement, orientation)

    def overlay_textu(self, hdc, top, left, text, colour=(0, 0, 0), face_name="MS Gothic",
                      font_height=105, font_width=0, char_extra=0, bold=False, italic=False,
                      underline=False, strike_out=False, escapement=0, orientation=0):
        """One line of text in UTF-8 (overlaytextu)."""
        self._text(self.library.overlaytextu, hdc, top, left, text.encode("utf-8"), colour,
                   face_name, font_height, font_width, char_extra, bold, italic, underline,
                   strike_out, escapement, orientation)

    def overlay_bmp(self, hdc, top, left, bottom, right, file_name):
        self.library.overlaybmp(hdc, top, left, bottom, right, _path(file_name))

    def overlay_bmp_bytes(self, hdc, top, left, bottom, right, picture):
        """A BMP file image held in memory, stretched into the box (overlaybmp02)."""
        buffer = (ctypes.c_ubyte * len(picture)).from_buffer_copy(picture)
        self.library.overlaybmp02(hdc, top, left, bottom, right, buffer, len(picture))

    # ---- printing ----
    def create_dc(self, printer_name="", paper_size=0, orientation=0, duplex=0, show_dialog=False):
        """A printer device context, or None (createdc01); "" is the default printer."""
        return self.library.createdc01(printer_name.encode("cp932"), paper_size, orientation, duplex,
                                       int(show_dialog)) or None

    def start_doc(self, hdc, doc_name):
        """Starts a print job; the job number (> 0), or 0 or less (startdoc01)."""
        return self.library.startdoc01(hdc, doc_name.encode("cp932"))

    def page(self, width, height, dpi_x, dpi_y):
        """A white page in memory of width x height pixels (Linux)."""
        if self.platform is None:
            raise NotImplementedError("pages in memory come from the Linux layer")
        return Page(self, width, height, dpi_x, dpi_y)
