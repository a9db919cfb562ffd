#include "shared/helper_text.h"

namespace orvane {

HelperText::HelperText(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px;"));
}

} // namespace orvane

#include "moc_helper_text.cpp"
