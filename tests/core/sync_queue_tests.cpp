/*
 * Exercises a queue of pending saves that writes through to a preferences store, one JSON text per
 * key. Entries go in through one SyncQueue, and a second one built over the same MemoryPrefsStore
 * then has to show the same entries in the same order, so nothing held only in memory can satisfy
 * the check. The store is also read and altered directly, to pin the JSON members and to plant
 * texts that cannot be read as entries. The last test is separate and checks the shape and
 * uniqueness of generated idempotency keys.
 */
#include "core/sync_queue.h"
#include "fixtures.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// Order and duplicates are kept, so one list comparison checks which entries exist, their sequence
// and any repeated id.
QStringList idsOf(const QList<PendingSave> &entries)
{
    QStringList out;
    for (const PendingSave &e : entries)
        out.append(e.id);
    return out;
}

} // namespace

TEST(SyncQueue, AddUpdateRemoveKeepOrderAndSurviveReopening)
{
    MemoryPrefsStore prefs;
    {
        SyncQueue queue(prefs);
        runTask(
            queue.add(makePending(QStringLiteral("a"), QStringLiteral("1"), bill(QStringLiteral("S-1")))));
        runTask(queue.add(makePending(QStringLiteral("b"), QStringLiteral("2"))));
        runTask(queue.add(makePending(QStringLiteral("c"), QStringLiteral("1"))));
        EXPECT_EQ(idsOf(queue.all()),
                  (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        EXPECT_EQ(idsOf(queue.forScope(QStringLiteral("1"))),
                  (QStringList {QStringLiteral("a"), QStringLiteral("c")}));

        // The entry is edited as a copy and handed back; update() finds the stored one by its id,
        // so the id must stay as it was.
        PendingSave refused = queue.all().first();
        refused.error = QStringLiteral("Rate missing");
        refused.attempts = 1;
        runTask(queue.update(refused));
        runTask(queue.remove(QStringLiteral("b")));
    }
    // The first queue is gone by now, so all that this one knows was read from prefs.
    SyncQueue reopened(prefs);
    const QList<PendingSave> all = reopened.all();
    ASSERT_EQ(idsOf(all), (QStringList {QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(all.first().error, QStringLiteral("Rate missing"));
    EXPECT_EQ(all.first().attempts, 1);
    EXPECT_EQ(all.first().body, QJsonValue(bill(QStringLiteral("S-1"))));
    // Comparing whole entries also covers the fields not checked one by one above. It relies on
    // makePending giving equal entries for equal arguments.
    EXPECT_EQ(all.first(), [] {
        PendingSave p = makePending(QStringLiteral("a"), QStringLiteral("1"), bill(QStringLiteral("S-1")));
        p.error = QStringLiteral("Rate missing");
        p.attempts = 1;
        return p;
    }());
    // New entries go after the ones found.
    runTask(reopened.add(makePending(QStringLiteral("d"), QStringLiteral("1"))));
    EXPECT_EQ(idsOf(SyncQueue(prefs).all()),
              (QStringList {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));

    // A bill kept twice under one key (a retry of the same bill): both are updated, and both go together,
    // also when the queue was read back from the store.
    runTask(reopened.add(makePending(QStringLiteral("c"), QStringLiteral("1"))));
    // The store now holds a, c, d, c. Reading it into a new queue shows that both c entries are
    // still matched by id after a reload.
    SyncQueue again(prefs);
    PendingSave c = makePending(QStringLiteral("c"), QStringLiteral("1"));
    c.attempts = 3;
    runTask(again.update(c));
    const QList<PendingSave> updated = SyncQueue(prefs).all();
    ASSERT_EQ(idsOf(updated), (QStringList {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"),
                                            QStringLiteral("c")}));
    // Positions 1 and 3 are the two c entries; an update that stopped at the first match would
    // leave position 3 at 0.
    EXPECT_EQ(updated.at(1).attempts, 3);
    EXPECT_EQ(updated.at(3).attempts, 3);
    runTask(again.remove(QStringLiteral("c")));
    EXPECT_EQ(idsOf(again.all()), (QStringList {QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(idsOf(SyncQueue(prefs).all()), (QStringList {QStringLiteral("a"), QStringLiteral("d")}));
}

TEST(SyncQueue, StoredJsonHasTheEntryFields)
{
    MemoryPrefsStore prefs;
    SyncQueue queue(prefs);
    runTask(queue.add(makePending(QStringLiteral("k1"), QStringLiteral("9"), bill(QStringLiteral("S-3")),
                                  QStringLiteral("Counter bill"))));
    // One add makes one stored value. The check is an ASSERT because first() below needs a
    // non-empty map.
    ASSERT_EQ(prefs.values.size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(prefs.values.first().toUtf8()).object();
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), QStringLiteral("k1"));
    EXPECT_EQ(json.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(json.value(QStringLiteral("path")).toString(), QStringLiteral("/invoices"));
    EXPECT_EQ(json.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-04T10:20:30.456"));
    // isNull() is false for a missing member, which reads as undefined, so "error" must be written
    // out as an explicit null.
    EXPECT_TRUE(json.value(QStringLiteral("error")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("attempts")).toInt(), 0);
}

TEST(SyncQueue, BadElementIsSkippedAndKeptWhileOthersStayReadable)
{
    MemoryPrefsStore prefs;
    {
        SyncQueue queue(prefs);
        runTask(queue.add(makePending(QStringLiteral("a"), QStringLiteral("1"))));
        runTask(queue.add(makePending(QStringLiteral("b"), QStringLiteral("1"))));
        runTask(queue.add(makePending(QStringLiteral("c"), QStringLiteral("1"))));
    }
    const QStringList keys = prefs.keys();
    ASSERT_EQ(keys.size(), 3);
    // The second key has to be the one holding b, since the expected ids below lack b and still
    // have a and c.
    const QString badKey = keys.at(1);
    // The closing brace is left out, so this does not parse as JSON at all.
    const QString badText = QStringLiteral("{\"id\":\"b\",\"scope\":\"1\"");
    prefs.values.insert(badKey, badText);
    // An element that is JSON but lacks members, and one with "attempts" absent (reads as 0).
    prefs.values.insert(SyncQueue::keyPrefix() + QStringLiteral("000000000050"),
                        QStringLiteral("{\"id\":\"x\"}"));
    // The number is zero-padded, so key text order equals number order and e is listed after c.
    // The six-digit fraction of a second must be accepted too.
    prefs.values.insert(
        SyncQueue::keyPrefix() + QStringLiteral("000000000060"),
        QStringLiteral("{\"id\":\"e\",\"scope\":\"1\",\"method\":\"POST\",\"path\":\"/invoices\","
                       "\"body\":{},\"label\":\"L\",\"createdAt\":\"2026-01-02T03:04:05.123456\","
                       "\"error\":null}"));

    SyncQueue queue(prefs);
    EXPECT_EQ(idsOf(queue.all()),
              (QStringList {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e")}));
    EXPECT_EQ(queue.all().last().attempts, 0);
    // The two are the cut-off text under badKey and the {"id":"x"} element.
    EXPECT_EQ(queue.unreadableKeys().size(), 2);

    // Writes leave the unreadable texts exactly as they were.
    runTask(queue.add(makePending(QStringLiteral("f"), QStringLiteral("1"))));
    runTask(queue.remove(QStringLiteral("a")));
    // With a removed, the first readable entry is c.
    PendingSave c = queue.all().first();
    c.attempts = 2;
    runTask(queue.update(c));
    EXPECT_EQ(prefs.values.value(badKey), badText);
    // f comes after e, so a new entry must be placed behind the planted element numbered 60, not
    // merely behind the three added at first.
    EXPECT_EQ(idsOf(SyncQueue(prefs).all()),
              (QStringList {QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("f")}));
}

TEST(SyncQueue, IdempotencyKeysAreSixteenLowerHexDigits)
{
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{16}$"));
    // A set drops repeats, so its size reaches 200 only if every key differed. Sixteen hex digits
    // are 64 bits, which makes a chance repeat among 200 random keys negligible.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString key = newIdempotencyKey();
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200);
}
