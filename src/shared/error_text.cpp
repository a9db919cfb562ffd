#include "shared/error_text.h"

namespace orvane {

ErrorText::ErrorText(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: #C92A2A; font-size: 12px;"));
}

} // namespace orvane

#include "moc_error_text.cpp"
