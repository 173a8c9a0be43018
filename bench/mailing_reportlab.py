#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What a user would do without quorvel merge: one zint call per customer barcode, written
# as PNG, and the labels composed onto A4 pages with reportlab, the same 3 x 7 layout as
# examples/mailing/labels-a4-21.qv.  The barcode data is the list's own column "data".
#
#   mailing_reportlab.py LIST.csv OUT.pdf WORKDIR
import csv
import os
import subprocess
import sys

from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"


def main(list_path, out_path, work):
    pdfmetrics.registerFont(TTFont("IPAGothic", FONT))
    page = canvas.Canvas(out_path, pagesize=(210 * mm, 297 * mm), invariant=1)
    slot = 0
    with open(list_path, encoding="utf-8", newline="") as f:
        for n, row in enumerate(csv.DictReader(f)):
            if not row.get("data"):
                continue
            png = os.path.join(work, "b%d.png" % n)
            subprocess.run(["zint", "-b", "76", "-o", png, "-d", row["data"]], check=True,
                           stdout=subprocess.DEVNULL)
            top = (4 + (slot // 3) * 423) / 10.0
            left = ((slot % 3) * 700) / 10.0
            y = lambda t: (297 - top - t) * mm
            page.setFont("IPAGothic", 8.5)
            page.drawString((left + 4) * mm, y(6.5), "〒" + row["postal"])
            page.setFont("IPAGothic", 8)
            page.drawString((left + 4) * mm, y(10.8), row["address1"])
            page.drawString((left + 4) * mm, y(14.8), row["address2"])
            page.setFont("IPAGothic", 12)
            page.drawString((left + 4) * mm, y(22.7), row["name"] + " 様")
            page.drawImage(png, (left + 1.1) * mm, y(38.7), width=67.7 * mm, height=6.7 * mm)
            os.remove(png)
            slot += 1
            if slot == 21:
                page.showPage()
                slot = 0
    if slot:
        page.showPage()
    page.save()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
