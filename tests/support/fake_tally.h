#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class QTcpSocket;

namespace orvane::test {

class LoopbackListener;

// A ledger line of a voucher in the fake's book: debit positive.
struct FakeTallyLine
{
    QString ledger;
    double amount = 0;
};

struct FakeTallyItemLine
{
    QString item;
    double qty = 0;
    QString unit;
    double rate = 0;
    double amount = 0;
    QString ledger;
};

struct FakeTallyVoucher
{
    QString guid;
    qint64 alterId = 0;
    qint64 masterId = 0;
    QString date; // yyyyMMdd
    QString type;
    QString number;
    QString party;
    QString narration;
    bool cancelled = false;
    QList<FakeTallyLine> entries;
    QList<FakeTallyItemLine> items;
};

struct FakeTallyLedger
{
    QString name;
    QString parent;
    double opening = 0; // debit positive
    QString phone;
    QString gstin;
};

struct FakeTallyStockItem
{
    QString name;
    QString parent;
    QString unit;
    double closingQty = 0;
    double closingValue = 0;
};

struct FakeTallyCompany
{
    QString name;
    QString guid;
    QString booksFrom; // yyyyMMdd
    qint64 lastAlterId = 0; // one counter for masters and vouchers, as Tally keeps it
    qint64 altMstId = 0;
    qint64 altVchId = 0;
    qint64 lastMasterId = 0;
    QList<std::pair<QString, QString>> groups; // name, parent
    QList<std::pair<QString, QString>> voucherTypes;
    QList<FakeTallyLedger> ledgers;
    QList<FakeTallyStockItem> stockItems;
    QList<FakeTallyVoucher> vouchers;
};

// One request as the fake received it.
struct FakeTallyRequest
{
    QByteArray method;
    QString body; // decoded as UTF-8
    QString collection; // the export's collection id; "Import" for Import Data; empty for a GET
};

// A stand-in for TallyPrime on 127.0.0.1 with a small book: companies, groups, voucher types, ledgers, stock
// items and vouchers. It answers the connector's collection exports from the book (honouring the AlterID
// and narration filters), applies Import Data requests (create, alter, cancel) and records every request.
// Knobs make it answer the odd ways Tally does.
class FakeTally : public QObject
{
    Q_OBJECT

public:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16LeBom };
    enum class Error { None, LineError, ErrorMsg, ResponseRoot };
    enum class ImportReply { Normal, CreatedWithLineError, CreatedZero, Errors };

    struct Knobs
    {
        Encoding encoding = Encoding::Utf8;
        bool controlReferences = false; // writes "&#4;" into every name
        Error error = Error::None;
        int status = 200;
        int delayMs = 0;
        bool dropAfterImport = false; // applies an import, then closes the connection without an answer
        ImportReply importReply = ImportReply::Normal;
        int silentAfter = -1; // once this many requests were answered (see answered()), answers none
    };

    explicit FakeTally(QObject *parent = nullptr, quint16 port = 0);
    ~FakeTally() override;

    quint16 port() const { return m_port; }
    int answered() const { return m_answered; }
    Knobs &knobs() { return m_knobs; }
    // Stops listening and drops every connection: the port is closed.
    void close();

    FakeTallyCompany &addCompany(const QString &name, const QString &guid, const QString &booksFrom);
    FakeTallyCompany *company(const QString &name);
    void addLedger(const QString &company, const FakeTallyLedger &ledger);
    void addStockItem(const QString &company, const FakeTallyStockItem &item);
    // A sales voucher: the party debited, "Sales" credited. Returns its GUID.
    QString addSale(const QString &company, const QString &isoDate, const QString &number,
                    const QString &party, double amount, const QString &narration = {});
    void alterVoucher(const QString &company, const QString &guid, const QString &narration);
    void removeVoucher(const QString &company, const QString &guid);
    QList<FakeTallyVoucher> liveVouchers(const QString &company) const;

    const QList<FakeTallyRequest> &requests() const { return m_requests; }
    QList<FakeTallyRequest> requestsFor(const QString &collection) const;
    void clearRequests() { m_requests.clear(); }

private:
    void handle(QTcpSocket *socket, const QByteArray &method, const QByteArray &body);
    QString exportAnswer(const QString &request);
    QString importAnswer(const QString &request, bool *applied);
    QByteArray encode(const QString &text) const;
    QString name(const QString &text) const;
    qint64 nextAlterId(FakeTallyCompany &company, bool master);

    LoopbackListener *m_listener;
    quint16 m_port = 0;
    Knobs m_knobs;
    QList<FakeTallyCompany> m_companies;
    QList<FakeTallyRequest> m_requests;
    int m_answered = 0;
    qint64 m_guidCounter = 0;
};

} // namespace orvane::test
