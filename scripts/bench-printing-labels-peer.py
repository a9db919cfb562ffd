"""The peer of bench_barcode_sheet: the same page of 40 barcode labels drawn by reportlab: A4 portrait, 24-point
margins, labels 176 by 84 points 8 apart (three across, eight down) in a 0.5-point light grey border, each
with the name in Helvetica-Bold 9, the item code as Code 128 bars with its text in Helvetica 8 under them and
"Rs. " and the price in Helvetica 9; base fonts, nothing embedded. Builds it until two seconds have passed
(after one build to warm up) and prints the mean time per sheet in ms and the file size in bytes, as Google
Benchmark measures ours.
Usage: bench-printing-labels-peer.py"""
import io
import time

from reportlab.graphics.barcode.code128 import Code128
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase.pdfmetrics import stringWidth
from reportlab.pdfgen import canvas

WIDTH, HEIGHT = A4
MARGIN, GAP, LABEL_W, LABEL_H, PAD = 24, 8, 176, 84, 8
ACROSS, DOWN = 3, 8
LABELS = [("Basmati Rice 5kg", "RICE-01", 45.0)] * 20 + [("Sugar 1kg", "8901234", 1250.0)] * 20


def fit(text, font, size, width):
    if stringWidth(text, font, size) <= width:
        return text
    while text and stringWidth(text + "...", font, size) > width:
        text = text[:-1]
    return text + "..."


def sheet():
    out = io.BytesIO()
    c = canvas.Canvas(out, pagesize=A4)
    c.setTitle("Barcode labels")
    inner = LABEL_W - 2 * PAD
    for i, (name, code, price) in enumerate(LABELS):
        if i and i % (ACROSS * DOWN) == 0:
            c.showPage()
        on_page = i % (ACROSS * DOWN)
        left = MARGIN + (on_page % ACROSS) * (LABEL_W + GAP)
        top = HEIGHT - MARGIN - (on_page // ACROSS) * (LABEL_H + GAP)
        c.setLineWidth(0.5)
        c.setStrokeColorRGB(189 / 255, 189 / 255, 189 / 255)
        c.rect(left, top - LABEL_H, LABEL_W, LABEL_H, stroke=1, fill=0)
        centre = left + LABEL_W / 2
        c.setFillColorRGB(0, 0, 0)
        c.setFont("Helvetica-Bold", 9)
        c.drawCentredString(centre, top - PAD - 9, fit(name, "Helvetica-Bold", 9, inner))
        floor = top - LABEL_H + PAD
        c.setFont("Helvetica", 9)
        c.drawCentredString(centre, floor + 9 * 0.25, f"Rs. {price:.2f}")
        bars_bottom = floor + 9 * 1.2 + 8 * 1.2
        bars_top = top - PAD - 9 * 1.2 - 4
        c.setFont("Helvetica", 8)
        c.drawCentredString(centre, bars_bottom - 8, code)
        bars = Code128(code, barHeight=bars_top - bars_bottom, barWidth=1.0, humanReadable=False, quiet=True)
        bars.drawOn(c, centre - bars.width / 2, bars_bottom)
    c.showPage()
    c.save()
    return out.getvalue()


size = len(sheet())
runs, start = 0, time.perf_counter()
while time.perf_counter() - start < 2.0:
    sheet()
    runs += 1
print(f"{(time.perf_counter() - start) * 1000 / runs:.3f} {size}")
