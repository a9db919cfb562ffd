"""The Python peers of bench_import: the same files read, matched and checked into the same records.

Usage: import_peer.py xlsx|csv|tally FILE  ->  rows=N seconds=S rss_kb=K base_kb=B checksum=C
(rss_kb is the process's peak resident memory, base_kb its resident memory before the file is opened.)
"""
import csv
import io
import re
import resource
import sys
import time

from resident import resident_kb

ITEM_COLUMNS = ["Item Name", "Type", "Item Code", "HSN", "Unit", "Category", "Sale Price",
                "Purchase Price", "GST Rate", "Opening Stock", "Min Stock"]
NUMBER_COLUMNS = {"Sale Price", "Purchase Price", "Opening Stock", "Min Stock", "GST Rate"}
SLABS = {0, 0.1, 0.25, 1.5, 3, 5, 6, 12, 18, 28, 40}
NOISE = re.compile(r"₹|%|,|\s|rs\.?", re.IGNORECASE)
HSN = re.compile(r"^[0-9]{4,8}$")
GSTIN = re.compile(r"^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$")
PHONE = re.compile(r"^[0-9+\- ]{6,20}$")


def norm(text):
    return re.sub(r"[^a-z0-9]", "", text.lower())


def number_text(value):
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, (int, float)):
        if float(value).is_integer() and abs(value) < 1e15:
            return str(int(value))
        return f"{value:.6f}".rstrip("0").rstrip(".")
    return "" if value is None else str(value).strip()


def number(values, label):
    text = values.get(label, "").strip()
    if not text:
        return None
    try:
        value = float(text.replace("₹", "").replace("%", "").replace(",", ""))
    except ValueError:
        raise ValueError(f'{label} "{text}" is not a valid number')
    if value < 0:
        raise ValueError(f'{label} "{text}" is not a valid number')
    return value


def item_record(values):
    kind = values.get("Type", "").strip().lower()
    if kind and kind not in ("product", "service"):
        raise ValueError("Type must be product or service")
    hsn = values.get("HSN", "").strip()
    if hsn and not HSN.match(hsn):
        raise ValueError("HSN must be 4 to 8 digits")
    rate = number(values, "GST Rate")
    if rate is not None and rate not in SLABS:
        raise ValueError("not a GST slab")
    name = values.get("Item Name", "").strip()
    if not name:
        raise ValueError("Item Name is required")
    record = {"name": name, "type": kind or "product", "itemCode": values.get("Item Code", "").strip(),
              "hsnCode": hsn, "unit": values.get("Unit", "").strip().upper(),
              "categoryName": values.get("Category", "").strip(),
              "salePrice": number(values, "Sale Price") or 0,
              "purchasePrice": number(values, "Purchase Price") or 0, "gstRate": rate}
    if kind != "service":
        record["openingQty"] = number(values, "Opening Stock") or 0
        record["minStock"] = number(values, "Min Stock")
    return record


def check_items(rows):
    """Checks every data row and keeps what the review of an import shows and sends: each row's line, its
    cells in the columns' order and its problem (as the program keeps its import rows). The rows as read
    are not kept for another match, as the program keeps them."""
    rows = iter(rows)
    header = [norm(cell) for cell in next(rows)]
    positions = {label: header.index(norm(label)) for label in ITEM_COLUMNS if norm(label) in header}
    count, checksum = 0, 0.0
    review = []
    line = 1
    for row in rows:
        line += 1
        if not any(row):
            continue
        values = {}
        for label, at in positions.items():
            raw = row[at].strip() if at < len(row) else ""
            if label in NUMBER_COLUMNS:
                raw = NOISE.sub("", raw)
                if raw.startswith("(") and raw.endswith(")"):
                    raw = "-" + raw[1:-1]
            elif label == "Type":
                raw = "service" if "serv" in raw.lower() else ("product" if raw else "")
            values[label] = raw
        cells = tuple(values.get(label, "") for label in ITEM_COLUMNS)
        try:
            record = item_record(values)
        except ValueError as problem:
            review.append((line, cells, str(problem)))
            continue
        review.append((line, cells, None))
        count += 1
        checksum += record["salePrice"]
    return count, checksum


def xlsx_rows(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    for row in book.worksheets[0].iter_rows(values_only=True):
        yield [number_text(value) for value in row]


def csv_rows(path):
    with open(path, encoding="utf-8-sig", errors="replace", newline="") as f:
        for row in csv.reader(f):
            yield [cell.strip() for cell in row]


def tally(path):
    from lxml import etree
    parents, pending, seen = {}, [], set()
    amount = re.compile(r"^\s*(-)?\s*([0-9,]*\.?[0-9]+)\s*(dr|cr)?", re.IGNORECASE)

    def text(element, tag):
        found = element.find(".//" + tag)
        return " ".join("".join(found.itertext()).split()) if found is not None else ""

    for _, element in etree.iterparse(path, events=("end",), tag=("GROUP", "LEDGER"),
                                      resolve_entities=False, no_network=True):
        name = (element.get("NAME") or "").strip() or text(element, "NAME")
        if element.tag == "GROUP":
            if name:
                parents[name.lower()] = text(element, "PARENT").lower()
        elif name and name.lower() not in seen:
            seen.add(name.lower())
            m = amount.match(text(element, "OPENINGBALANCE"))
            value = float(m.group(2).replace(",", "")) if m else 0.0
            debit = (m.group(3).lower() == "dr") if m and m.group(3) else bool(m and m.group(1))
            gstin = (text(element, "PARTYGSTIN") or text(element, "GSTIN")).upper()
            address = ", ".join(t for t in ("".join(a.itertext()).strip() for a in element.iter("ADDRESS")) if t)
            phone = re.sub(r"[^0-9+]", "", text(element, "LEDGERMOBILE") or text(element, "LEDGERPHONE"))
            pending.append((text(element, "PARENT").lower(), {
                "name": name, "phone": phone, "email": text(element, "EMAIL"), "gstin": gstin,
                "address": address, "openingBalance": value if debit or not value else -value}))
        element.clear()
        while element.getprevious() is not None:
            del element.getparent()[0]

    def under(group):
        for _ in range(20):
            if not group:
                return False
            if group in ("sundry debtors", "sundry creditors"):
                return True
            group = parents.get(group, "")
        return False

    def valid(record):
        return ((not record["gstin"] or GSTIN.match(record["gstin"]))
                and (not record["phone"] or PHONE.match(record["phone"])))

    records = [record for parent, record in pending if under(parent) and valid(record)]
    return len(records), sum(r["openingBalance"] for r in records)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    base = resident_kb()
    start = time.perf_counter()
    if kind == "tally":
        rows, checksum = tally(path)
    else:
        rows, checksum = check_items(xlsx_rows(path) if kind == "xlsx" else csv_rows(path))
    seconds = time.perf_counter() - start
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"rows={rows} seconds={seconds:.3f} rss_kb={rss} base_kb={base} checksum={checksum:.2f}")


if __name__ == "__main__":
    main()
