/*
 * Gives the invoice tests a signed-in fake service, a repository that talks to it, sample
 * documents as JSON and file dialogs that do nothing.
 */
#pragma once

#include "data/repositories/invoices_repository.h"
#include "shared/file_dialogs.h"
#include "support/signed_in_rig.h"

#include <QJsonObject>

namespace orvane::test {

// Both overrides return without calling Picked, so code that asks for a file is not held up and
// gets no path back.
class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// The document requests over a loopback fake service, signed in to firm "A".
struct InvoicesBackend : SignedInRig
{
    // A listed document; `extra` keys are added over the plain ones.
    static QJsonObject doc(const QString &id, const QString &number, const QString &party, double total,
                           QJsonObject extra = {})
    {
        QJsonObject out {{QStringLiteral("id"), id},
                         {QStringLiteral("type"), QStringLiteral("sale")},
                         {QStringLiteral("number"), number},
                         {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                         {QStringLiteral("partyId"), QString(QStringLiteral("p-") + id)},
                         {QStringLiteral("partyName"), party},
                         {QStringLiteral("total"), total},
                         {QStringLiteral("received"), 0},
                         {QStringLiteral("balance"), total},
                         {QStringLiteral("isCash"), false},
                         {QStringLiteral("paymentMode"), QStringLiteral("cash")}};
        // insert replaces a key that is already there, and nothing is worked out anew: a total of
        // 100 with an extra balance of 60 keeps received at 0 unless the case sets it too.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }

    // Uses api and bus of the base class, which is built before this member and destroyed after
    // it.
    InvoicesRepository invoices {api, bus};
    NoFileDialogs dialogs;
};

} // namespace orvane::test
