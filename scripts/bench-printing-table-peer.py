"""The peer of bench_table_pdf: the same 5,000-row, seven-column table on landscape A4 with "Page x of y"
footers, laid out by reportlab with the Roboto faces embedded. Prints: best time in ms, peak memory in KB,
file size in bytes. Usage: bench-printing-table-peer.py <fonts folder>"""
import io
import resource
import sys
import time

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4, landscape
from reportlab.lib.styles import ParagraphStyle
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.platypus import Paragraph, SimpleDocTemplate, Spacer, Table, TableStyle

fonts = sys.argv[1]
pdfmetrics.registerFont(TTFont("Roboto", fonts + "/Roboto-Regular.ttf"))
pdfmetrics.registerFont(TTFont("Roboto-Bold", fonts + "/Roboto-Bold.ttf"))
ink = colors.HexColor("#3A3F55")


class NumberedCanvas(canvas.Canvas):
    """Keeps each page until the end, then writes "Page x of y" on all of them: one layout pass."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self._pages = []

    def showPage(self):
        self._pages.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        count = len(self._pages)
        for state in self._pages:
            self.__dict__.update(state)
            self.setFont("Roboto", 9)
            self.drawRightString(self._pagesize[0] - 28, 20, f"Page {self._pageNumber} of {count}")
            super().showPage()
        super().save()


def table(rows):
    out = io.BytesIO()
    doc = SimpleDocTemplate(out, pagesize=landscape(A4), leftMargin=28, rightMargin=28, topMargin=28,
                            bottomMargin=28, title="Sale Report")
    data = [["Date", "Number", "Party", "Note", "Taxable", "Tax", "Total"]]
    for i in range(rows):
        taxable = 100.0 + i
        data.append([f"{1 + i % 28:02d}/04/2026", f"INV-{i + 1}", f"Party {i % 97}", f"Line note {i}",
                     f"{taxable:.2f}", f"{taxable * 0.18:.2f}", f"{taxable * 1.18:.2f}"])
    grid = Table(data, colWidths=[(841.89 - 56) / 7] * 7)
    grid.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.5, ink),
                              ("BACKGROUND", (0, 0), (-1, 0), colors.HexColor("#F1F4F9")),
                              ("FONT", (0, 0), (-1, 0), "Roboto-Bold", 9), ("FONT", (0, 1), (-1, -1), "Roboto", 9),
                              ("ALIGN", (4, 0), (-1, -1), "RIGHT"), ("LEFTPADDING", (0, 0), (-1, -1), 5),
                              ("RIGHTPADDING", (0, 0), (-1, -1), 5), ("TOPPADDING", (0, 0), (-1, -1), 3),
                              ("BOTTOMPADDING", (0, 0), (-1, -1), 3)]))
    story = [Paragraph("Asha Traders", ParagraphStyle("f", fontName="Roboto-Bold", fontSize=14, leading=17)),
             Paragraph("Sale Report", ParagraphStyle("t", fontName="Roboto-Bold", fontSize=12, leading=15)),
             Spacer(0, 10), grid]
    doc.build(story, canvasmaker=NumberedCanvas)
    return out.getvalue()


best = float("inf")
for _ in range(3):
    t0 = time.perf_counter()
    pdf = table(5000)
    best = min(best, time.perf_counter() - t0)
print(f"{best * 1000:.1f} {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss} {len(pdf)}")
