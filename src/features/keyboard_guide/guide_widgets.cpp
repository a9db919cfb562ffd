/*
 * Builds the widgets and painting that the guide's screens and dialogs have in common. The
 * functions keep no state: they return new widgets, or work on the dialog or box passed in.
 */
#include "features/keyboard_guide/guide_widgets.h"

#include "core/keyboard/keyboard_scope.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_focus.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

QLabel *guideText(const QString &value, int pixels, const QColor &color, int weight)
{
    auto *label = new QLabel(value);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

QScrollArea *centredScroll(QWidget *page)
{
    // The scroll area owns this wrapper, and the wrapper's layout makes the page its child.
    auto *centred = new QWidget;
    auto *centring = new QHBoxLayout(centred);
    // Centred by stretches, not by an alignment: an aligned page is laid out at its preferred width but given
    // the height its lines take at its widest, which cuts text that wraps.
    centring->addStretch(1);
    // The large stretch gives the page nearly all the width until its maximum stops it; the rest
    // is then shared by the sides. Margins aside, a page limited to 896 in a width of 1196 gets
    // 150 on each side.
    centring->addWidget(page, 1000);
    centring->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(centred);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

// Installs the dialog's layout itself, so the dialog must not have one yet. The returned widget
// has no layout; the caller sets it.
QWidget *cancellableContent(QDialog *dialog, const QString &scopeName)
{
    auto *scope = new KeyboardScope(scopeName,
                                    {{AppCommand::cancel,
                                      [dialog] {
                                          dialog->reject();
                                      }}},
                                    nullptr, dialog);
    auto *content = new QWidget;
    scope->setChild(content);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);
    return content;
}

void paintKeyFrame(QWidget *box)
{
    QPainter p(box);
    p.setRenderHint(QPainter::Antialiasing);
    const int width = box->hasFocus() ? (AppFocus::strong() ? 3 : 2) : 1;
    p.setPen(QPen(box->hasFocus() ? AppColors::primary() : AppColors::hairline(), width));
    p.setBrush(AppColors::page());
    // A pen is drawn centred on its path, so half its width would fall outside the box and be
    // clipped. With a width of 3 the frame moves in by 1.5 on each side.
    const qreal inset = width / 2.0;
    p.drawRoundedRect(QRectF(box->rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
}

} // namespace orvane
