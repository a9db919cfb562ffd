"""The peer of bench_invoice_pdf: the same 20-line A4 invoice with its tax summary, laid out by reportlab with
the Roboto faces embedded. Builds it until two seconds have passed (after one build to warm up) and prints the
mean time per document in ms and the file size in bytes, as Google Benchmark measures ours.
Usage: bench-printing-invoice-peer.py <fonts folder>"""
import io
import pathlib
import sys
import time

from reportlab.lib import colors
from reportlab.lib.enums import TA_CENTER
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import Paragraph, SimpleDocTemplate, Spacer, Table, TableStyle

fonts = pathlib.Path(sys.argv[1])
pdfmetrics.registerFont(TTFont("Roboto", str(fonts / "Roboto-Regular.ttf")))
pdfmetrics.registerFont(TTFont("Roboto-Bold", str(fonts / "Roboto-Bold.ttf")))
ink = colors.HexColor("#3A3F55")
light = colors.HexColor("#F1F4F9")
plain = ParagraphStyle("plain", fontName="Roboto", fontSize=10, leading=12)
bold = ParagraphStyle("bold", parent=plain, fontName="Roboto-Bold")
title = ParagraphStyle("title", parent=bold, fontSize=16, leading=20, alignment=TA_CENTER)


def money(v):
    whole, frac = f"{v:.2f}".split(".")
    head, tail = whole[:-3], whole[-3:]
    groups = []
    while len(head) > 2:
        groups.insert(0, head[-2:])
        head = head[:-2]
    if head:
        groups.insert(0, head)
    return "₹ " + ",".join(groups + [tail]) + "." + frac


def invoice():
    """The same document as the benchmark: title, firm box, party boxes, 20 lines, totals, words, signature."""
    out = io.BytesIO()
    doc = SimpleDocTemplate(out, pagesize=A4, leftMargin=28, rightMargin=28, topMargin=28, bottomMargin=28,
                            title="Sale INV-20")
    story = [Paragraph("Tax Invoice", title), Spacer(0, 8)]
    firm = Table([[[Paragraph("Asha Traders", ParagraphStyle("f", parent=bold, fontSize=20, leading=24)),
                    Paragraph("12 MG Road, Pune", plain), Paragraph("Phone: 9876543210", plain),
                    Paragraph("GSTIN: 27ABCDE1234F1Z5 &nbsp; State: Maharashtra", plain)]]], colWidths=["100%"])
    firm.setStyle(TableStyle([("BOX", (0, 0), (-1, -1), 1, ink), ("PADDING", (0, 0), (-1, -1), 10)]))
    boxes = Table([[Paragraph("Bill To", bold), Paragraph("Invoice Details", bold)],
                   [[Paragraph("Sharma Stores", bold), Paragraph("4 Park Street, Kolkata", plain)],
                    [Paragraph("Invoice Number: <b>INV-20</b>", plain), Paragraph("Date: <b>03/04/2026</b>", plain),
                     Paragraph("Place of supply: 27-Maharashtra", plain)]]])
    boxes.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 1, ink), ("BACKGROUND", (0, 0), (-1, 0), light)]))
    story += [firm, boxes, Spacer(0, 10)]
    rows = [["#", "Item name", "HSN/SAC", "Quantity", "Unit", "Price/Unit", "GST", "Amount"]]
    taxable = 0
    for i in range(1, 21):
        value = i * 10.0 * i
        taxable += value
        rows.append([str(i), f"Item {i}", "0902", str(i), "pcs", money(10.0 * i),
                     f"{money(value * 0.18)} (18%)", money(value * 1.18)])
    items = Table(rows, colWidths=[26, None, None, None, None, None, None, None], repeatRows=1)
    items.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.6, ink), ("BACKGROUND", (0, 0), (-1, 0), light),
                               ("FONT", (0, 0), (-1, 0), "Roboto-Bold", 10), ("FONT", (0, 1), (-1, -1), "Roboto", 10),
                               ("ALIGN", (2, 0), (-1, -1), "RIGHT"), ("ALIGN", (0, 0), (0, -1), "CENTER"),
                               ("LEFTPADDING", (0, 0), (-1, -1), 6), ("RIGHTPADDING", (0, 0), (-1, -1), 6)]))
    story += [items, Spacer(0, 10)]
    totals = Table([["Taxable Amount", money(taxable)], ["CGST", money(taxable * 0.09)],
                    ["SGST", money(taxable * 0.09)], ["Total", money(taxable * 1.18)],
                    ["Received", money(0)], ["Balance", money(taxable * 1.18)]], colWidths=[110, 110])
    totals.setStyle(TableStyle([("FONT", (0, 0), (-1, -1), "Roboto", 10), ("ALIGN", (1, 0), (1, -1), "RIGHT"),
                                ("FONT", (0, 3), (-1, 3), "Roboto-Bold", 12), ("LINEABOVE", (0, 3), (-1, 3), 1, ink)]))
    words = [Paragraph("Invoice Amount In Words", bold),
             Paragraph("Thirty Three Thousand Four Hundred Sixty Rupees only", plain)]
    story += [Table([[words, totals]], colWidths=[290, 249])]
    # The tax summary ours prints: one row per GST rate.
    summary = Table([["GST Rate", "Taxable Amount", "CGST", "SGST", "Total Tax"],
                     ["18%", money(taxable), money(taxable * 0.09), money(taxable * 0.09), money(taxable * 0.18)]])
    summary.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.6, ink), ("BACKGROUND", (0, 0), (-1, 0), light),
                                 ("FONT", (0, 0), (-1, 0), "Roboto-Bold", 10), ("FONT", (0, 1), (-1, -1), "Roboto", 10),
                                 ("ALIGN", (0, 0), (-1, -1), "RIGHT")]))
    story += [Spacer(0, 14), Paragraph("Tax Summary", bold), Spacer(0, 4), summary, Spacer(0, 28),
              Paragraph("For Asha Traders", ParagraphStyle("r", parent=plain, alignment=2)), Spacer(0, 36),
              Paragraph("Authorized Signatory", ParagraphStyle("r2", parent=plain, alignment=2))]
    doc.build(story)
    return out.getvalue()



pdf = invoice()
rounds, start = 0, time.perf_counter()
while rounds < 5 or time.perf_counter() - start < 2.0:
    invoice()
    rounds += 1
print(f"{(time.perf_counter() - start) * 1000 / rounds:.4f} {len(pdf)}")
