#pragma once

#include "data/tally/tally_node.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QXmlStreamReader;

namespace orvane {

// Reads a Tally answer from text given piece by piece: removes the control-character references and
// byte-order marks Tally leaves in its XML, parses it (no DTD, so no entity expansion), hands each element
// named in `recordTags` with its subtree to `onRecord` as soon as it ends, and keeps what `finish` needs to
// tell whether the answer is Tally's error. Only one record's subtree is held at a time.
class TallyScanner
{
public:
    using RecordHandler = std::function<void(const TallyNode &)>;

    explicit TallyScanner(QStringList recordTags = {}, RecordHandler onRecord = {});
    ~TallyScanner();
    TallyScanner(const TallyScanner &) = delete;
    TallyScanner &operator=(const TallyScanner &) = delete;

    void add(QStringView text);
    // Ends the answer. Throws TallyException when it is empty, not XML, or carries Tally's error: the first
    // LINEERROR's text, else the first ERRORMSG's, else a RESPONSE root's own text.
    void finish();
    // Why the text is not XML, once finish() has failed on it: the parser's message, or the refusal of a
    // document type declaration; empty while the text reads as XML.
    QString xmlError() const;

private:
    void addSlice(QStringView text);
    void feed(QString cleaned);
    void pump();
    void startElement();
    void endElement();
    void characters(QStringView text);

    QStringList m_recordTags;
    RecordHandler m_onRecord;
    std::unique_ptr<QXmlStreamReader> m_xml;
    QString m_tail; // the start of a character reference cut by the end of a piece
    bool m_failed = false;
    bool m_sawRoot = false;
    bool m_rootIsResponse = false;
    QString m_rootText;
    int m_depth = 0;

    // The first LINEERROR and ERRORMSG, while and after they are read.
    std::optional<QString> m_lineError;
    std::optional<QString> m_errorMessage;
    int m_lineErrorDepth = 0; // > 0 while inside the first LINEERROR
    int m_errorMessageDepth = 0;

    std::unique_ptr<TallyNode> m_record; // the record being read
    std::vector<TallyNode *> m_open; // its open elements, outermost first
};

// Removes the numeric references to control characters other than tab, line feed and carriage return, and
// every U+FEFF, from a whole text.
QString cleanTallyText(QStringView text);

} // namespace orvane
