"""The Python peer of bench_tally_parse: the same answer decoded, cleaned of control-character references and
parsed with lxml's pull parser into the same voucher records, one voucher element at a time."""
import codecs
import re
import resource
import sys
import time

from lxml import etree

from resident import resident_kb

CONTROL = re.compile(r"&#(?:[0-8]|1[1-2]|1[4-9]|2\d|3[01]);")
NUMBER = re.compile(r"^\s*(-?)\s*([\d,]*\.?\d+)\s*(Dr|Cr)?", re.IGNORECASE)
QTY = re.compile(r"^\s*(-?)\s*([\d,]*\.?\d+)\s*([^\d\s=]*)")
MAGNITUDE = re.compile(r"([\d,]*\.?\d+)")


def text(element, tag):
    child = element.find(tag)
    return "".join(child.itertext()).strip() if child is not None else ""


def debit_positive(value):
    m = NUMBER.match(value)
    if not m:
        return 0.0
    v = float(m.group(2).replace(",", ""))
    suffix = (m.group(3) or "").lower()
    if suffix == "dr":
        return v
    if suffix == "cr":
        return -v
    return v if m.group(1) == "-" else -v


def magnitude(value):
    m = MAGNITUDE.search(value)
    return float(m.group(1).replace(",", "")) if m else 0.0


def quantity(value):
    m = QTY.match(value)
    if not m:
        return 0.0, ""
    v = float(m.group(2).replace(",", ""))
    return (-v if m.group(1) == "-" else v), m.group(3)


def voucher_of(v):
    guid = text(v, "GUID")
    date = text(v, "DATE")
    if not guid or not re.fullmatch(r"\d{8}", date):
        return None
    ledgers = v.findall("ALLLEDGERENTRIES.LIST") or v.findall("LEDGERENTRIES.LIST")
    inventory = v.findall("ALLINVENTORYENTRIES.LIST") or v.findall("INVENTORYENTRIES.LIST")
    ledger_entries = [(text(e, "LEDGERNAME"), debit_positive(text(e, "AMOUNT"))) for e in ledgers if text(e, "LEDGERNAME")]
    allocations = [(text(a, "LEDGERNAME"), debit_positive(text(a, "AMOUNT")))
                   for line in inventory for a in line.findall("ACCOUNTINGALLOCATIONS.LIST") if text(a, "LEDGERNAME")]
    entries = ledger_entries + allocations
    if allocations and abs(sum(a for _, a in entries)) > 0.5 and abs(sum(a for _, a in ledger_entries)) <= 0.5:
        entries = ledger_entries
    entries = [(name, round(amount, 2)) for name, amount in entries]
    bills = []
    for e in ledgers:
        for b in e.findall("BILLALLOCATIONS.LIST"):
            bills.append({"ledger": text(e, "LEDGERNAME"), "name": text(b, "NAME")[:200],
                          "type": text(b, "BILLTYPE")[:40] or "New Ref", "amount": debit_positive(text(b, "AMOUNT"))})
    items = []
    for line in inventory:
        item = text(line, "STOCKITEMNAME")
        if item:
            qty, unit = quantity(text(line, "ACTUALQTY") or text(line, "BILLEDQTY"))
            items.append({"item": item, "qty": abs(qty), "unit": unit[:40], "rate": magnitude(text(line, "RATE")),
                          "amount": magnitude(text(line, "AMOUNT"))})
    return {"guid": guid, "date": f"{date[:4]}-{date[4:6]}-{date[6:]}", "type": text(v, "VOUCHERTYPENAME"),
            "number": text(v, "VOUCHERNUMBER") or None, "party": text(v, "PARTYLEDGERNAME") or None,
            "narration": text(v, "NARRATION") or None, "entries": entries, "bills": bills, "items": items}


def main(path):
    base = resident_kb()
    start = time.perf_counter()
    parser = etree.XMLPullParser(events=("end",), tag="VOUCHER", resolve_entities=False, no_network=True)
    count, checksum = 0, 0.0
    with open(path, "rb") as f:
        head = f.read(4)
        if head[:2] == b"\xff\xfe":
            decoder, rest = codecs.getincrementaldecoder("utf-16-le")(), head[2:]
        elif len(head) == 4 and head[1] == 0 and head[3] == 0 and head[0] != 0:
            decoder, rest = codecs.getincrementaldecoder("utf-16-le")(), head
        else:
            decoder, rest = codecs.getincrementaldecoder("utf-8")(errors="replace"), head
        tail = ""
        while True:
            chunk = f.read(64 * 1024)
            last = not chunk
            piece = tail + decoder.decode(rest + chunk, final=last)
            rest = b""
            amp = piece.rfind("&", max(0, len(piece) - 5))
            tail = ""
            if not last and amp >= 0 and ";" not in piece[amp:]:
                piece, tail = piece[:amp], piece[amp:]
            parser.feed(CONTROL.sub("", piece).replace("\ufeff", ""))
            for _, element in parser.read_events():
                record = voucher_of(element)
                if record:
                    count += 1
                    checksum += sum(a for _, a in record["entries"]) + sum(i["qty"] for i in record["items"])
                element.clear()
                while element.getprevious() is not None:
                    del element.getparent()[0]
            if last:
                break
    parser.close()
    seconds = time.perf_counter() - start
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"vouchers={count} seconds={seconds:.3f} rss_kb={rss} base_kb={base} checksum={checksum:.2f}")


if __name__ == "__main__":
    main(sys.argv[1])
