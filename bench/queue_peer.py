"""The Python peer of bench_queue: the same bill kept and taken out again by Python's sqlite3 in WAL mode with
synchronous=FULL, in a store in FOLDER that already holds WAITING bills.

It runs in step with the benchmark, so that both meet the disk as it is at the same moment: it reads one
command a line from its standard input and answers each with the milliseconds its own work took.
  keep  ->  keeps one more bill
  take  ->  takes the bill kept last out again
  (end of input)  ->  removes its store and ends

Usage: queue_peer.py WAITING FOLDER
"""
import json
import os
import secrets
import sqlite3
import sys
import tempfile
import time

LINES = [{"itemId": f"item-{i}", "name": "Basmati rice 5 kg", "qty": 2, "price": 455.5, "gstRate": 5}
         for i in range(5)]


class Store:
    def __init__(self, path):
        self.db = sqlite3.connect(path, isolation_level=None)
        self.db.execute("PRAGMA journal_mode=WAL")
        self.db.execute("PRAGMA synchronous=FULL")
        self.db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)")
        self.next = 0
        self.last = None

    def keep(self):
        n = self.next
        self.next += 1
        bill = {"id": secrets.token_hex(8), "scope": "42", "method": "POST", "path": "/invoices",
                "body": {"type": "sale", "number": f"POS-{n}", "lines": LINES}, "label": f"Bill POS-{n}"}
        key = f"sync-queue|{n:012d}"
        self.db.execute("BEGIN IMMEDIATE")
        self.db.execute("INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", (key, json.dumps(bill)))
        self.db.execute("COMMIT")
        self.last = key

    def take(self):
        self.db.execute("BEGIN IMMEDIATE")
        self.db.execute("DELETE FROM prefs WHERE key = ?", (self.last,))
        self.db.execute("COMMIT")


def main(waiting, folder):
    with tempfile.TemporaryDirectory(dir=folder) as where:
        store = Store(os.path.join(where, "prefs.sqlite"))
        for _ in range(waiting):
            store.keep()
        work = {"keep": store.keep, "take": store.take}
        print("ready", flush=True)
        for command in sys.stdin:
            t0 = time.perf_counter()
            work[command.strip()]()
            print(f"{(time.perf_counter() - t0) * 1000:.6f}", flush=True)
        store.db.close()


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2])
