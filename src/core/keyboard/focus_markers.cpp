/*
 * Keeps the hints that keyboard handling reads from widgets as dynamic properties, so a plain Qt
 * widget can carry them without a subclass. Each setter writes one property and its reader turns
 * it back into a value, with a default for widgets never marked. Focus scopes are also looked up
 * through the parents; the other marks are read from the given widget alone.
 */
#include "core/keyboard/focus_markers.h"

#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace orvane {

namespace {
constexpr char inputActionProperty[] = "orvaneTextInputAction";
constexpr char ownSubmitProperty[] = "orvaneOwnSubmit";
constexpr char buttonStyleProperty[] = "orvaneButtonStyle";
constexpr char focusScopeProperty[] = "orvaneFocusScope";
constexpr char listRowProperty[] = "orvaneListRow";
constexpr char loadingRowsProperty[] = "orvaneLoadingRows";
} // namespace

void setTextInputAction(QWidget *box, TextInputAction action)
{
    box->setProperty(inputActionProperty, int(action));
}

TextInputAction textInputAction(const QWidget *box)
{
    const auto value = box->property(inputActionProperty);
    // The validity check tells an unmarked box from one explicitly set to the enumerator with
    // value 0.
    return value.isValid() ? TextInputAction(value.toInt()) : TextInputAction::none;
}

void setHasOwnSubmit(QWidget *box, bool own)
{
    box->setProperty(ownSubmitProperty, own);
}

bool hasOwnSubmit(const QWidget *box)
{
    // An unset property is an invalid QVariant, which `toBool` reads as false.
    return box->property(ownSubmitProperty).toBool();
}

void setButtonStyle(QAbstractButton *button, ButtonStyle style)
{
    button->setProperty(buttonStyleProperty, int(style));
}

ButtonStyle buttonStyle(const QAbstractButton *button)
{
    const auto value = button->property(buttonStyleProperty);
    if (value.isValid())
        return ButtonStyle(value.toInt());
    // With no style set, only a non-flat QPushButton counts as filled; a QToolButton, for example,
    // comes out as text.
    const auto *push = qobject_cast<const QPushButton *>(button);
    return push && !push->isFlat() ? ButtonStyle::filled : ButtonStyle::text;
}

void markFocusScope(QWidget *widget, bool scope)
{
    widget->setProperty(focusScopeProperty, scope);
}

bool isFocusScope(const QWidget *widget)
{
    // A window stays a scope even after `markFocusScope(window, false)`.
    return widget && (widget->isWindow() || widget->property(focusScopeProperty).toBool());
}

QWidget *focusScopeOf(QWidget *widget)
{
    // Starts at the widget itself, so a scope is its own answer; a null widget gives nullptr.
    for (auto *w = widget; w; w = w->parentWidget()) {
        if (isFocusScope(w))
            return w;
    }
    return nullptr;
}

void markListRow(QWidget *row, bool isRow)
{
    row->setProperty(listRowProperty, isRow);
}

bool isListRow(const QWidget *widget)
{
    return widget->property(listRowProperty).toBool();
}

void markLoadingRows(QWidget *placeholder)
{
    placeholder->setProperty(loadingRowsProperty, true);
}

bool isLoadingRows(const QWidget *widget)
{
    return widget->property(loadingRowsProperty).toBool();
}

} // namespace orvane
