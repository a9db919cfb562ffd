/*
 * Sets up a wrapping QLabel with the negative tone and the 12px caption size.
 */
#include "shared/error_text.h"

#include "shared/design/app_text.h"
namespace orvane {

ErrorText::ErrorText(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    AppText::setRoles(this, {AppText::Role::negative, AppText::Role::caption});
}

} // namespace orvane

#include "moc_error_text.cpp"
