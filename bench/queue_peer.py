"""The Python peers of bench_queue: the same bill kept and taken out again by Python's sqlite3 in WAL mode with
synchronous=FULL, in a store in FOLDER that already holds WAITING bills. Two ways of writing it:
  inline  ->  the caller runs the commit itself and waits for the disk (what a script would do);
  async   ->  an asyncio program whose event loop never waits for the disk: each write is handed to one
              writer thread (run_in_executor) and awaited, as a desktop program keeping bills would do it.

It runs in step with the benchmark, so that both meet the disk as it is at the same moment: it reads one
command a line from its standard input and answers each with the milliseconds its own work took.
  keep  ->  keeps one more bill
  take  ->  takes the bill kept last out again
  (end of input)  ->  removes its store and ends

Usage: queue_peer.py inline|async WAITING FOLDER
"""
import asyncio
import concurrent.futures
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
        self.db = sqlite3.connect(path, isolation_level=None, check_same_thread=False)
        self.db.execute("PRAGMA journal_mode=WAL")
        self.db.execute("PRAGMA synchronous=FULL")
        self.db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)")

    def put(self, key, value):
        self.db.execute("BEGIN IMMEDIATE")
        self.db.execute("INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", (key, value))
        self.db.execute("COMMIT")

    def delete(self, key):
        self.db.execute("BEGIN IMMEDIATE")
        self.db.execute("DELETE FROM prefs WHERE key = ?", (key,))
        self.db.execute("COMMIT")


class Queue:
    """The bills, each under its own key; `write` runs one commit and returns when it is on the disk."""

    def __init__(self, store, write):
        self.store = store
        self.write = write
        self.next = 0
        self.last = None

    async def keep(self):
        n = self.next
        self.next += 1
        bill = {"id": secrets.token_hex(8), "scope": "42", "method": "POST", "path": "/invoices",
                "body": {"type": "sale", "number": f"POS-{n}", "lines": LINES}, "label": f"Bill POS-{n}"}
        key = f"sync-queue|{n:012d}"
        await self.write(self.store.put, key, json.dumps(bill))
        self.last = key

    async def take(self):
        await self.write(self.store.delete, self.last)


async def inline(work, *args):
    work(*args)


async def main(mode, waiting, folder):
    with tempfile.TemporaryDirectory(dir=folder) as where:
        store = Store(os.path.join(where, "prefs.sqlite"))
        with concurrent.futures.ThreadPoolExecutor(max_workers=1) as writer:
            loop = asyncio.get_running_loop()

            async def in_writer(work, *args):
                await loop.run_in_executor(writer, work, *args)

            queue = Queue(store, inline if mode == "inline" else in_writer)
            for _ in range(waiting):
                await queue.keep()
            work = {"keep": queue.keep, "take": queue.take}
            reader = asyncio.StreamReader()
            await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
            print("ready", flush=True)
            while command := await reader.readline():
                t0 = time.perf_counter()
                await work[command.decode().strip()]()
                print(f"{(time.perf_counter() - t0) * 1000:.6f}", flush=True)
        store.db.close()


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("inline", "async"):
        sys.exit(__doc__)
    asyncio.run(main(sys.argv[1], int(sys.argv[2]), sys.argv[3]))
