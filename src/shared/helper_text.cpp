/*
 * A word-wrapping label that takes the muted and caption roles, so long help text stays readable.
 */
#include "shared/helper_text.h"

#include "shared/design/app_text.h"
namespace orvane {

HelperText::HelperText(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    AppText::setRoles(this, {AppText::Role::muted, AppText::Role::caption});
}

} // namespace orvane

#include "moc_helper_text.cpp"
