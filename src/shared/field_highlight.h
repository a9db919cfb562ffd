#pragma once

#include "shared/form_issue.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvane {

// Wraps one input or row of an editor and lights it up (red border, pale red fill, the message under it)
// while the editor's current issue names its key or one of its further keys. A newly lit wrapper, or one
// whose message changed, scrolls itself into view.
class FieldHighlight : public QWidget
{
    Q_OBJECT

public:
    FieldHighlight(const QString &key, QWidget *child, QStringList alsoKeys = {}, QWidget *parent = nullptr);

    void setIssue(const std::optional<FormIssue> &issue);
    bool active() const { return m_active.has_value(); }
    QString message() const;

Q_SIGNALS:
    // The wrapper asked its scrolling area to bring it into view.
    void scrolledIntoView();

private:
    bool matches(const std::optional<FormIssue> &issue) const;
    void scrollIntoView();

    QString m_key;
    QStringList m_alsoKeys;
    std::optional<FormIssue> m_active;
    QWidget *m_frame;
    QWidget *m_messageRow;
    QLabel *m_message;
};

} // namespace orvane
