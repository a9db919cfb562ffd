#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvane::devserver {

// The files a firm uploads by hand on the government portals for one sale document: the e-invoice (format
// version 1.1) and the e-way bill (bulk format 1.0), filled from the document, the firm and the party, with
// the document's own figures to the paisa. Each is JSON text whose keys keep the format's order.
struct PortalDocument
{
    QJsonObject invoice; // the stored document
    QJsonObject firm; // the firm's record
    std::optional<QJsonObject> party; // the document's party, none when it names none or it is gone
    std::function<bool(const QString &itemId)> isService; // whether a line's item is a service
};

// What the firm, the party or the document lacks for each file, one text each; empty when it can be made.
QStringList einvoiceFileProblems(const PortalDocument &document);
QStringList ewayFileProblems(const PortalDocument &document, const QJsonObject &transport);

QByteArray einvoiceFile(const PortalDocument &document);
QByteArray ewayFile(const PortalDocument &document, const QJsonObject &transport);

} // namespace orvane::devserver
