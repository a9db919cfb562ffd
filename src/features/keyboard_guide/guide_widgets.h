#pragma once

#include <QFont>

class QColor;
class QDialog;
class QLabel;
class QScrollArea;
class QString;
class QWidget;

namespace orvane {

// Pieces the keyboard guide's screens and dialogs share.

// A wrapping label `pixels` high, in `color` and `weight`.
QLabel *guideText(const QString &value, int pixels, const QColor &color, int weight = QFont::Normal);

// `page` centred in a frameless scroll area that gives it the whole height its lines take.
QScrollArea *centredScroll(QWidget *page);

// Lays `dialog` out around a keyboard scope named `scopeName` in which the cancel key rejects the dialog
// rather than reaching anything under it; returns the widget the dialog's content goes in.
QWidget *cancellableContent(QDialog *dialog, const QString &scopeName);

// Paints a key box's rounded frame: thicker and in the primary colour while the box has the focus.
void paintKeyFrame(QWidget *box);

} // namespace orvane
