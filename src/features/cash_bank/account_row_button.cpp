/*
 * Draws a list row as a checkable button whose content is a layout of labels: the name and an
 * optional subtitle on the left, the amount on the right. The labels let the mouse through, so the
 * whole row acts as one button. An event filter on the name label keeps the row's tooltip in step
 * with the room the name has.
 */
#include "features/cash_bank/account_row_button.h"

#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/elided_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Caps the width reserved for a name, counted in average character widths rather than real
// letters.
constexpr int kWholeNameLetters = 32;

} // namespace

AccountRowButton::AccountRowButton(const QString &name, const QString &amount, AppText::Role amountTone,
                                   const QString &subtitle, QWidget *parent)
    : QPushButton(parent)
    , m_fullName(name)
{
    // The button has no text of its own, so a screen reader needs this: name "Till" and amount
    // "500" are read as "Till, 500".
    setAccessibleName(QString(name + u", "_s + amount));
    setFlat(true);
    setCheckable(true);
    // Keeps the row from becoming the default button of a dialog it stands in.
    setAutoDefault(false);
    setMinimumHeight(subtitle.isEmpty() ? 44 : 56);
    AppSurface::set(this, AppSurface::Kind::paddedListRow);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(10, 4, 10, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // The name is cut only to the room the amount leaves it; the row's tooltip then holds it whole.
    m_name = new ElidedLabel(name, this);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->installEventFilter(this);
    // A name of some thirty letters is never cut: the list is at least as wide as it needs.
    m_name->ensurePolished();
    // Measured after the polish, so that a font set by the style is the one counted.
    const QFontMetrics metrics = m_name->fontMetrics();
    // With an average character 7 pixels wide the cap is 224: a name of 150 pixels reserves 151,
    // one of 300 reserves 225 and may be cut.
    m_name->setMinimumWidth(
        std::min(metrics.horizontalAdvance(name), metrics.averageCharWidth() * kWholeNameLetters) + 1);
    texts->addWidget(m_name);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, this);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppText::setRoles(sub, {AppText::Role::muted, AppText::Role::caption});
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    auto *value = new QLabel(amount, this);
    value->setObjectName(u"amount"_s);
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppText::setRoles(value, {amountTone, AppText::Role::bold});
    line->addWidget(value);
}

// Changes the checked state without emitting clicked, so a list can mark its row without setting
// off the click handler.
void AccountRowButton::setChosen(bool chosen)
{
    setChecked(chosen);
}

// With auto-default off, QPushButton does not act on Enter, so both Enter keys are turned into a
// click here. Space is left to the base class.
void AccountRowButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// The full name is measured, not the text on show, which may already be shortened. At 180 pixels
// in a label 150 wide the tooltip holds the name; once the label grows to 200 it is emptied. The
// event still goes on to the label.
bool AccountRowButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        const bool cut = m_name->fontMetrics().horizontalAdvance(m_fullName) > m_name->contentsRect().width();
        setToolTip(cut ? m_fullName : QString());
    }
    return QPushButton::eventFilter(watched, event);
}

} // namespace orvane

#include "moc_account_row_button.cpp"
