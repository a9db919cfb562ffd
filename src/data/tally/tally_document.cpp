#include "data/tally/tally_document.h"

namespace orvane {

TallyDocument::TallyDocument(QString text)
    : m_text(std::move(text))
{ }

void TallyDocument::forEach(const QString &tag, const TallyScanner::RecordHandler &visit) const
{
    forEach(QStringList {tag}, visit);
}

namespace {

// The text goes to the parser a slice at a time, so no second copy of a big answer is ever made whole.
constexpr qsizetype kSlice = 64 * 1024;

void feed(TallyScanner &scanner, QStringView text)
{
    for (qsizetype at = 0; at < text.size(); at += kSlice)
        scanner.add(text.mid(at, kSlice));
    scanner.finish();
}

} // namespace

void TallyDocument::forEach(const QStringList &tags, const TallyScanner::RecordHandler &visit) const
{
    TallyScanner scanner(tags, visit);
    feed(scanner, m_text); // the text was checked when the document was made: nothing throws here
}

TallyDocument parseTally(QStringView text)
{
    TallyScanner scanner;
    feed(scanner, text);
    return TallyDocument(text.toString()); // cleaned again, the same way, each time it is walked
}

} // namespace orvane
