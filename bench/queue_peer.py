"""The Python peer of bench_queue: the same bill kept and taken out again by Python's sqlite3 in WAL mode with
synchronous=FULL, in a store in FOLDER that already holds WAITING bills.

Usage: queue_peer.py WAITING FOLDER  ->  {"waiting": N, "p99_ms": ..., "remove_p99_ms": ...}
"""
import json
import os
import secrets
import sqlite3
import sys
import tempfile
import time


def p99(samples):
    return sorted(samples)[min(len(samples) - 1, int(0.99 * len(samples)))]


def run(waiting, folder, rounds=400):
    with tempfile.TemporaryDirectory(dir=folder) as where:
        db = sqlite3.connect(os.path.join(where, "prefs.sqlite"), isolation_level=None)
        db.execute("PRAGMA journal_mode=WAL")
        db.execute("PRAGMA synchronous=FULL")
        db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)")
        lines = [{"itemId": f"item-{i}", "name": "Basmati rice 5 kg", "qty": 2, "price": 455.5, "gstRate": 5}
                 for i in range(5)]

        def keep(n):
            bill = {"id": secrets.token_hex(8), "scope": "42", "method": "POST", "path": "/invoices",
                    "body": {"type": "sale", "number": f"POS-{n}", "lines": lines}, "label": f"Bill POS-{n}"}
            key = f"sync-queue|{n:012d}"
            db.execute("BEGIN IMMEDIATE")
            db.execute("INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", (key, json.dumps(bill)))
            db.execute("COMMIT")
            return key

        for n in range(waiting):
            keep(n)
        adds, removals = [], []
        for n in range(waiting, waiting + rounds):
            t0 = time.perf_counter()
            key = keep(n)
            adds.append((time.perf_counter() - t0) * 1000)
            t0 = time.perf_counter()
            db.execute("BEGIN IMMEDIATE")
            db.execute("DELETE FROM prefs WHERE key = ?", (key,))
            db.execute("COMMIT")
            removals.append((time.perf_counter() - t0) * 1000)
        db.close()
    return {"waiting": waiting, "p99_ms": p99(adds), "remove_p99_ms": p99(removals)}


if __name__ == "__main__":
    print(json.dumps(run(int(sys.argv[1]), sys.argv[2])))
