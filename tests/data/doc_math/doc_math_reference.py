#!/usr/bin/python3
"""Independent check of the document arithmetic.

Makes 20,000 documents from a fixed seed (every GST rate, cess, line and bill discounts in both forms,
charges, TCS, TDS and round-off), works each figure with floats, rounding to paise as
Decimal(float).quantize(0.01, ROUND_HALF_UP), and compares the C++ driver's figures with them to the
paisa. The C++ rounding scales by 100 in floats first, so where a figure times 100 lands on a half paisa
in floats but not in the exact value of the float (2.675 is 2.67499999... exactly, but 267.5 once scaled),
the two may round apart; such a document is listed as a tie, and must then match the same working with
the product rounded instead. Any other difference fails.

It also works every document in exact decimals from the typed figures and lists where those differ from
the float working: only documents that met a half-paisa tie may.

Usage: doc_math_reference.py <driver> [count]
"""
import json
import random
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal, getcontext

getcontext().prec = 60
CENT = Decimal("0.01")
GST_RATES = ["0", "0.1", "0.25", "1.5", "3", "5", "6", "12", "18", "28", "40"]
CESS_RATES = ["0", "0", "0", "1", "12", "15", "22"]


class FloatMath:
    """The arithmetic in floats, r2 through the exact value of the float; with scaled=True, r2 rounds the
    float product value × 100 instead, the way the C++ rounding does."""

    def __init__(self, scaled=False):
        self.tie = False
        self.scaled = scaled

    def num(self, text):
        return float(text)

    def r2(self, value):
        scaled = value * 100
        if abs(abs(scaled) % 1 - 0.5) < 1e-6:
            self.tie = True
        if self.scaled:
            return float(Decimal(scaled).quantize(Decimal(1), rounding=ROUND_HALF_UP)) / 100
        return float(Decimal(value).quantize(CENT, rounding=ROUND_HALF_UP))

    def whole(self, value):
        return float(Decimal(value).quantize(Decimal(1), rounding=ROUND_HALF_UP))


class ExactMath:
    """The same arithmetic in exact decimals of the typed figures."""

    def __init__(self):
        self.tie = False

    def num(self, text):
        return Decimal(text)

    def r2(self, value):
        if (abs(value) * 100) % 1 == Decimal("0.5"):
            self.tie = True
        return value.quantize(CENT, rounding=ROUND_HALF_UP)

    def whole(self, value):
        return value.quantize(Decimal(1), rounding=ROUND_HALF_UP)


def clamp(value, low, high):
    if not value > low or high < low:
        return low
    return high if value > high else value


def line_inputs(doc, m):
    """What the editor hands the arithmetic for each line: gross = r2(quantity × price) and the discount
    amount (typed, or r2(gross × per cent ÷ 100)) kept within 0 … gross."""
    zero = m.num("0")
    lines = []
    for qty, price, disc_pct, disc_amount, gst, cess in doc["typed"]:
        gross = m.r2(m.num(qty) * m.num(price))
        if disc_amount is not None:
            discount = clamp(m.num(disc_amount), zero, gross)
        else:
            discount = clamp(m.r2(gross * m.num(disc_pct) / m.num("100")), zero, gross)
        lines.append((gross, discount, m.num(gst), m.num(cess)))
    return lines


def compute(doc, m, lines=None):
    """The twelve steps, each expression left to right as written; returns the figures the driver prints.
    `lines` are the line inputs when given (the driver's), else they are worked from the typed figures."""
    zero = m.num("0")
    hundred = m.num("100")
    if lines is None:
        lines = line_inputs(doc, m)

    nets = [m.r2(gross - clamp(discount, zero, gross)) for gross, discount, _, _ in lines]
    s = m.r2(sum(nets, zero))
    pct = doc["pctText"]
    if pct is not None and m.num(pct) > 0:
        d = m.r2(s * m.num(pct) / hundred)
    else:
        amount = m.num(doc["amountText"]) if doc["amountText"] is not None else zero
        d = clamp(amount, zero, s)
    shares = [zero] * len(lines)
    if s > 0:
        shares = [m.r2(net / s * d) for net in nets]
        total_shares = sum(shares, zero)
        for i in range(len(lines) - 1, -1, -1):
            if nets[i] > 0:
                shares[i] = m.r2(shares[i] + d - total_shares)
                break
    one = m.num("1")
    out_lines = []
    for (gross, discount, gst, cess), net, share in zip(lines, nets, shares):
        base = m.r2(net - share)
        if doc["incl"]:
            taxable = m.r2(base / (one + (gst + cess) / hundred))
            if cess > 0:
                tax = m.r2(taxable * gst / hundred)
                cess_amount = m.r2(base - taxable - tax)
            else:
                tax = m.r2(base - taxable)
                cess_amount = zero
        else:
            taxable = base
            tax = m.r2(base * gst / hundred)
            cess_amount = m.r2(base * cess / hundred)
        out_lines.append((taxable, tax, cess_amount))
    t = m.r2(sum((m.r2(a + b + c) for a, b, c in out_lines), zero))
    charges = m.r2(sum((m.num(c) for c in doc["chargeTexts"]), zero))
    tcs = m.r2((t + charges) * m.num(doc["tcsText"]) / hundred)
    unrounded = m.r2(t + charges + tcs)
    total = m.whole(unrounded) if doc["round"] else unrounded
    taxable_sum = m.r2(sum((a for a, _, _ in out_lines), zero))
    tds = m.r2(taxable_sum * m.num(doc["tdsText"]) / hundred)
    round_off = m.r2(total - unrounded)
    tax_sum = m.r2(sum((b + c for _, b, c in out_lines), zero))
    figures = [x for line in out_lines for x in line]
    figures += [d, tcs, tds, total, round_off, t, taxable_sum, tax_sum]
    return figures, charges


def money_text(rng, low, high):
    return str(Decimal(rng.randint(low, high)) / 100)


def make_doc(rng):
    typed = []
    for _ in range(rng.randint(0, 7)):
        qty = str(rng.choice([1, 1, 2, 3, 5, 12])) if rng.random() < 0.7 else str(Decimal(rng.randint(1, 9999)) / 1000)
        price = money_text(rng, 0, 2500000) if rng.random() < 0.8 else rng.choice(["1.005", "2.675", "0.145", "99.995"])
        kind = rng.random()
        disc_pct, disc_amount = "0", None
        if kind < 0.3:
            disc_pct = str(rng.choice([2.5, 5, 7.5, 10, 12.5, 33.33]))
        elif kind < 0.5:
            disc_amount = money_text(rng, 0, 300000)
        typed.append((qty, price, disc_pct, disc_amount, rng.choice(GST_RATES), rng.choice(CESS_RATES)))
    pct_text = amount_text = None
    form = rng.random()
    if form < 0.3:
        pct_text = str(rng.choice([0, 1, 2.5, 5, 10, 15, 33.333, 100, 120]))
    elif form < 0.6:
        amount_text = money_text(rng, 0, 5000000)
    charge_texts = [money_text(rng, 0, 200000) for _ in range(rng.randint(0, 2))]
    return {
        "typed": typed,
        "pctText": pct_text,
        "amountText": amount_text,
        "incl": rng.random() < 0.5,
        "round": rng.random() < 0.5,
        "tcsText": rng.choice(["0", "0", "0.1", "1", "5"]),
        "tdsText": rng.choice(["0", "0", "1", "2", "10"]),
        "chargeTexts": charge_texts,
    }


def driver_input(doc, lines):
    _, charges = compute(doc, FloatMath(), lines)
    return {
        "lines": [list(line) for line in lines],
        "amount": float(doc["amountText"]) if doc["amountText"] is not None else None,
        "pct": float(doc["pctText"]) if doc["pctText"] is not None else None,
        "incl": doc["incl"],
        "round": doc["round"],
        "tcs": float(doc["tcsText"]),
        "charges": charges,
        "tds": float(doc["tdsText"]),
    }


def paise(value):
    return int((Decimal(value) * 100).to_integral_value(rounding=ROUND_HALF_UP))


def main():
    driver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    rng = random.Random(20240611)
    docs = [make_doc(rng) for _ in range(count)]
    inputs = [line_inputs(doc, FloatMath()) for doc in docs]
    feed = "\n".join(json.dumps(driver_input(doc, lines)) for doc, lines in zip(docs, inputs)) + "\n"
    answer = subprocess.run([driver], input=feed, capture_output=True, text=True, check=True).stdout
    rows = answer.splitlines()
    if len(rows) != count:
        print(f"driver answered {len(rows)} documents of {count}")
        return 1

    unexplained, float_ties, exact_differs, exact_unexplained, exact_examples = [], 0, 0, [], []
    for index, (doc, lines, row) in enumerate(zip(docs, inputs, rows)):
        fm = FloatMath()
        expected, _ = compute(doc, fm, lines)
        got = [float(x) for x in row.split()]
        if len(got) != len(expected):
            unexplained.append((index, "figure count"))
            continue
        if [paise(x) for x in got] != [paise(x) for x in expected]:
            # Apart only where the float working met a half paisa, and then exactly as scaled rounding gives.
            scaled, _ = compute(doc, FloatMath(scaled=True), lines)
            if fm.tie and [paise(x) for x in got] == [paise(x) for x in scaled]:
                float_ties += 1
            else:
                unexplained.append((index, row, expected))
        em = ExactMath()
        exact, _ = compute(doc, em)
        if [paise(x) for x in exact] != [paise(x) for x in expected]:
            exact_differs += 1
            if not (em.tie or fm.tie):
                exact_unexplained.append(index)
            elif len(exact_examples) < 3:
                at = next(i for i, (a, b) in enumerate(zip(exact, expected)) if paise(a) != paise(b))
                exact_examples.append((index, at, str(exact[at]), expected[at]))

    print(f"{count} documents; C++ and float reference match to the paisa in {count - float_ties - len(unexplained)}")
    print(f"apart at a half-paisa tie of float scaling: {float_ties}")
    print(f"exact decimals differ from floats in {exact_differs} documents, "
          f"{exact_differs - len(exact_unexplained)} of them at a half-paisa tie")
    for index, at, exact_figure, float_figure in exact_examples:
        print(f"  e.g. document {index}, figure {at}: exact {exact_figure}, floats {float_figure}")
    for item in unexplained[:5]:
        print("MISMATCH", item)
    for index in exact_unexplained[:5]:
        print("EXACT DIFFERENCE WITHOUT A TIE", index, docs[index])
    return 1 if unexplained or exact_unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
