#pragma once

#include "data/repositories/files_repository.h"
#include "data/repositories/items_repository.h"
#include "shared/file_dialogs.h"
#include "support/server_records.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

// File dialogs that hand back the next prepared path; nothing once they run out.
class PreparedFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked picked) override
    {
        if (!paths.isEmpty())
            picked(paths.takeFirst());
    }
    void saveFile(const QString &, QWidget *, Picked) override { }

    QStringList paths;
};

// The items requests over a loopback fake service, signed in to one firm.
struct ItemsBackend : SignedInRig
{
    ItemsBackend()
        : SignedInRig(QStringLiteral("F"))
    { }

    static QJsonObject item(const QString &id, const QString &name,
                            const QString &type = QStringLiteral("product"), const QJsonObject &more = {})
    {
        // What the service always sends, then the case's own figures.
        QJsonObject o {{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("salePrice"), 0},
                       {QStringLiteral("salePriceIncludesTax"), false},
                       {QStringLiteral("saleDiscount"), 0},
                       {QStringLiteral("saleDiscountType"), QStringLiteral("percent")},
                       {QStringLiteral("purchasePrice"), 0},
                       {QStringLiteral("purchasePriceIncludesTax"), false},
                       {QStringLiteral("openingQty"), 0},
                       {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")},
                       {QStringLiteral("stockQty"), 0},
                       {QStringLiteral("stockValue"), 0},
                       {QStringLiteral("lowStock"), false}};
        return merged(o, more);
    }

    ItemsRepository items {api, bus};
    FilesRepository files {api};
    PreparedFileDialogs dialogs;
};

} // namespace orvane::test
