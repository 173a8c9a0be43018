# SPDX-License-Identifier: MIT
"""The Python module against the built library: both barcodes (bytes compared with the
files the library writes, the EAN-13 read back by zbarimg where it is installed) and a page
drawn through the module and checked by its pixels.
    QUORVEL_LIBRARY_DIR=build/native python3 -m unittest discover -s bindings/python"""
import os
import shutil
import subprocess
import tempfile
import unittest

import quorvel


class Barcodes(unittest.TestCase):
    def setUp(self):
        self.q = quorvel.Quorvel()
        self.folder = tempfile.mkdtemp(prefix="quorvel-python-")
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_customer_barcode_code_file_and_bytes_agree(self):
        self.assertEqual(self.q.customer_code("2630023-3-1-1"), "2630023-3-1-1ddddddd3")
        self.assertEqual(self.q.customer_code("26300233-1-1"), "26300233-1-1ddddddddh")
        self.q.customer_barcode("2630023-3-1-1", self.path("c.bmp"))
        with open(self.path("c.bmp"), "rb") as f:
            written = f.read()
        self.assertEqual(len(written), 1070)
        self.assertEqual(self.q.customer_picture("2630023-3-1-1"), written)

    def test_ean13_check_digit_file_and_bytes_agree(self):
        self.assertEqual(self.q.ean13("490123456789", self.path("e.bmp"), module_width=1), 4)
        check, picture = self.q.ean13_picture("490123456789", module_width=1)
        self.assertEqual(check, 4)
        with open(self.path("e.bmp"), "rb") as f:
            self.assertEqual(f.read(), picture)

    def test_data_from_an_address_makes_the_barcode(self):
        data, left_out = self.q.customer_data_from_address(
            "263-0023", "千葉県千葉市稲毛区緑町3丁目1-1 グリーンハイツ101号室", "緑町")
        self.assertEqual((data, left_out), ("26300233-1-1-101", 0))
        self.assertEqual(self.q.customer_data("263-0023", "3丁目1-1")[0], "26300233-1-1")
        self.assertEqual(len(self.q.customer_picture(data)), 1070)
        with self.assertRaises(ValueError):
            self.q.customer_data("26-0023", "1-1")

    def test_code_page_932_bytes_give_what_utf8_text_gives(self):
        address = "千葉県千葉市稲毛区緑町3丁目1-1 グリーンハイツ101号室"
        self.assertEqual(
            self.q.customer_data_from_address(b"263-0023", address.encode("cp932"), "緑町".encode("cp932")),
            ("26300233-1-1-101", 0))
        self.assertEqual(self.q.customer_data(b"2630023", "３丁目１－１".encode("cp932")), ("26300233-1-1", 0))
        with self.assertRaises(ValueError):   # UTF-8 bytes are no code page 932 text
            self.q.customer_data(b"2630023", "3丁目1-1 ハイツ".encode("utf-8"))
        with self.assertRaises(TypeError):
            self.q.customer_data("2630023", "3丁目1-1".encode("cp932"))

    def test_refused_input_and_unwritable_files_raise(self):
        for call in (lambda: self.q.customer_code("263-0o23"),
                     lambda: self.q.customer_picture("1" * 21),
                     lambda: self.q.customer_barcode("abc", self.path("x.bmp")),
                     lambda: self.q.ean13("49012345678", self.path("x.bmp")),
                     lambda: self.q.ean13_picture("")):
            with self.assertRaises(ValueError):
                call()
        self.assertFalse(os.path.exists(self.path("x.bmp")))
        missing = self.path("no-such-folder/x.bmp")
        with self.assertRaises(OSError):
            self.q.customer_barcode("263-0023", missing)
        with self.assertRaises(OSError):
            self.q.ean13("490123456789", missing)


class Exports(unittest.TestCase):
    def test_every_export_of_the_library_is_bound(self):
        # src/frame/quorvel.def is the one list of the exports.
        definition = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "frame",
                                  "quorvel.def")
        with open(definition) as f:
            exports = {line.split()[0] for line in f if line.startswith("  ") and "@" in line}
        self.assertGreaterEqual(len(exports), 20)
        self.assertEqual(set(quorvel._SIGNATURES), exports)


class RenderedPage(unittest.TestCase):
    def setUp(self):
        self.q = quorvel.Quorvel()
        self.folder = tempfile.mkdtemp(prefix="quorvel-python-")
        self.addCleanup(shutil.rmtree, self.folder)

    def test_marks_land_where_their_tenths_of_a_millimetre_say(self):
        # 254 dpi: one pixel a tenth of a millimetre.
        with self.q.page(800, 600, 254, 254) as page:
            self.q.overlay_rect(page, 100, 200, 150, 280, fill=(255, 0, 0), pen=(255, 0, 0), pen_width=0)
            self.q.overlay_line(page, 300, 100, 300, 700, colour=(0, 0, 255), pen_width=0)
            self.q.overlay_textu(page, 400, 100, "あい abc", face_name="MS Gothic", font_height=200)
            self.assertEqual(page.pixel(240, 120), (255, 0, 0))
            self.assertEqual(page.pixel(190, 120), (255, 255, 255))
            self.assertEqual(page.pixel(400, 300), (0, 0, 255))
            self.assertEqual(page.pixel(400, 299), (255, 255, 255))
            ink = sum(page.pixel(x, y) != (255, 255, 255) for x in range(100, 400) for y in range(400, 460))
            self.assertGreater(ink, 100, "the text left no ink")

    def test_a_barcode_placed_from_memory_reads_back_from_the_saved_page(self):
        check, picture = self.q.ean13_picture("490123456789", module_width=2, bar_height=60)
        png = os.path.join(self.folder, "page.png")
        with self.q.page(1200, 600, 300, 300) as page:
            self.q.overlay_bmp_bytes(page, 100, 100, 400, 800, picture)
            page.save_png(png)
        self.assertEqual(check, 4)
        self.assertGreater(os.path.getsize(png), 0)
        if not shutil.which("zbarimg"):
            self.skipTest("zbarimg is not installed")
        read = subprocess.run(["zbarimg", "-q", "--raw", png], capture_output=True, text=True)
        self.assertEqual(read.stdout.split(), ["4901234567894"])


if __name__ == "__main__":
    unittest.main()
