#include "data/tally/tally_document.h"

namespace orvane {

TallyDocument::TallyDocument(QString text)
    : m_text(std::move(text))
{ }

void TallyDocument::forEach(const QString &tag, const TallyScanner::RecordHandler &visit) const
{
    forEach(QStringList {tag}, visit);
}

void TallyDocument::forEach(const QStringList &tags, const TallyScanner::RecordHandler &visit) const
{
    TallyScanner scanner(tags, visit);
    scanner.add(m_text);
    scanner.finish(); // the text was checked when the document was made: nothing throws here
}

TallyDocument parseTally(QStringView text)
{
    TallyScanner scanner;
    scanner.add(text);
    scanner.finish();
    return TallyDocument(text.toString()); // cleaned again, the same way, each time it is walked
}

} // namespace orvane
