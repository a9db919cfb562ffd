/*
 * Turns Enter in a line edit into a code lookup. `keyPressEvent` passes the text to `submit`,
 * which trims it and asks the `m_onScan` callback; the answer decides whether the box is cleared
 * or its text selected, and where the focus goes. Callbacks other than the lookup are optional.
 */
#include "core/keyboard/scan_field.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_prefs_cubit.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace orvane {

namespace {

// A small barcode drawn in the box's text colour.
QIcon scannerIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Each pair is a bar's left edge and width: {10, 2} fills columns 10 and 11.
    static constexpr int bars[][2] = {{1, 1}, {3, 2}, {6, 1}, {8, 1}, {10, 2}, {13, 1}};
    for (const auto &bar : bars)
        painter.fillRect(bar[0], 3, bar[1], 10, color);
    return QIcon(pixmap);
}

} // namespace

ScanField::ScanField(OnScan onScan, const QString &hint, KeyboardPrefsCubit *prefs, QWidget *parent)
    : QLineEdit(parent)
    , m_onScan(std::move(onScan))
    , m_prefs(prefs)
{
    setObjectName(QStringLiteral("Scan"));
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setHasOwnSubmit(this);
    addAction(scannerIcon(palette().color(QPalette::Text)), QLineEdit::LeadingPosition);
    // `textEdited` reports the user's edits only, not `clear()`, so `submit` calls `m_onChanged`
    // itself after clearing.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_onChanged)
            m_onChanged(text);
    });
}

QString ScanField::defaultNotFoundMessage(const QString &code)
{
    return QStringLiteral("No item has the code \"") + code + QStringLiteral("\".");
}

void ScanField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter belongs to the scan; nothing else (a dialog's default button) sees it.
        event->accept();
        // Spaces alone count as empty. Without this option an empty box goes on to `submit`, which
        // ignores it.
        if (m_movesOnWhenEmpty && text().trimmed().isEmpty()) {
            const EnterKeyNavigation *navigation = EnterKeyNavigation::current();
            if (navigation && navigation->isEnabled())
                EnterKeyNavigation::focusNextField(this);
            return;
        }
        submit(text());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ScanField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    // A widget is shown again after each hide; the flag keeps later shows from taking the focus.
    if (m_autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void ScanField::submit(const QString &text)
{
    const auto code = text.trimmed();
    if (code.isEmpty() || !m_onScan)
        return;
    if (m_onScan(code)) {
        clear();
        if (m_onChanged)
            m_onChanged(QString());
        // The focus leaves only if preferences exist, the return is off and the screen gave a
        // callback; otherwise it comes back here.
        if (m_prefs && !m_prefs->state().barcodeReturnFocus && m_onScanned) {
            m_onScanned();
            return;
        }
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // With the text selected, the next scan replaces the wrong code instead of being added to it.
    selectAll();
    const auto message = m_notFoundMessage ? m_notFoundMessage(code) : defaultNotFoundMessage(code);
    if (m_showError)
        m_showError(message);
    Q_EMIT notFound(message);
}

} // namespace orvane

#include "moc_scan_field.cpp"
