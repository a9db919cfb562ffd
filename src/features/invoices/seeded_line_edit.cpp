#include "features/invoices/seeded_line_edit.h"

#include "shared/number_input.h"
#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orvane {

SeededLineEdit::SeededLineEdit(const QString &accessibleName, std::function<void(const QString &)> onTyped,
                               QWidget *parent)
    : QLineEdit(parent)
{
    setAccessibleName(accessibleName);
    if (onTyped)
        connect(this, &QLineEdit::textEdited, this, std::move(onTyped));
}

bool SeededLineEdit::seed(const QString &identity, const QString &value)
{
    if (m_seeded && identity == m_identity)
        return false;
    m_seeded = true;
    m_identity = identity;
    if (text() != value) {
        setText(value);
        // A value the form puts into the box the user is in is replaced by the next key, as on Tab.
        if (hasFocus())
            selectAll();
    }
    return true;
}

void SeededLineEdit::makeNumeric()
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    acceptOnlyNumbers(this);
}

} // namespace orvane

namespace orvane {

void SeededLineEdit::setPrefix(const QString &prefix)
{
    if (!m_prefix) {
        if (prefix.isEmpty())
            return;
        m_prefix = new QLabel(this);
        m_prefix->setObjectName(QStringLiteral("prefix"));
        m_prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppText::setRole(m_prefix, AppText::Role::muted);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 0, 0, 0);
        layout->addWidget(m_prefix);
        layout->addStretch();
    }
    if (m_prefix->text() == prefix)
        return;
    m_prefix->setText(prefix);
    m_prefix->setVisible(!prefix.isEmpty());
    // The typed text starts after the sign, also when the box is full.
    m_prefix->ensurePolished();
    const int width = prefix.isEmpty() ? 0 : 8 + m_prefix->sizeHint().width() + 2;
    setTextMargins(width, 0, 0, 0);
}

QString SeededLineEdit::prefix() const
{
    return m_prefix ? m_prefix->text() : QString();
}

} // namespace orvane

#include "moc_seeded_line_edit.cpp"
