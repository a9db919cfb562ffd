#pragma once

#include "data/tally/tally_scanner.h"

#include <QString>
#include <QStringList>

namespace orvane {

// A Tally answer that parsed as XML and carried no error of Tally's: its text, which the readers walk record
// by record.
class TallyDocument
{
public:
    TallyDocument() = default;

    const QString &text() const { return m_text; }

    // Hands every element named `tag` (anywhere, outermost first) with its subtree to `visit`.
    void forEach(const QString &tag, const TallyScanner::RecordHandler &visit) const;
    void forEach(const QStringList &tags, const TallyScanner::RecordHandler &visit) const;

private:
    friend TallyDocument parseTally(QStringView text);
    explicit TallyDocument(QString text);

    QString m_text;
};

// Cleans and parses one answer; throws TallyException when it is empty, not XML, or Tally's error.
TallyDocument parseTally(QStringView text);

} // namespace orvane
