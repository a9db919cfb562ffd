#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

namespace orvane {

// One element of a Tally answer with everything below it. The readers hold one record's subtree (a ledger,
// a stock item, a voucher) at a time, never the whole answer.
struct TallyNode
{
    QString name;
    QList<std::pair<QString, QString>> attributes;
    QString text; // the text content: all character data below, in document order
    std::vector<TallyNode> children;

    // The first direct child of that name, or null.
    const TallyNode *child(QStringView childName) const;
    // The trimmed text content of the first direct child of that name; empty when there is none.
    QString childText(QStringView childName) const;
    // The attribute's value as it stands; empty when absent.
    QString attribute(QStringView attributeName) const;
    // Every element of that name below this one (not this one), in document order.
    void forEachBelow(QStringView elementName, const std::function<void(const TallyNode &)> &visit) const;
    // The trimmed text of the first element of that name below this one whose trimmed text is not empty.
    QString deepText(QStringView elementName) const;
};

} // namespace orvane
