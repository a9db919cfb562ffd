#pragma once

class QAbstractButton;
class QWidget;

namespace orvane {

// What a text box's Enter stands for, as the keyboard framework reads it: search boxes, send boxes and the
// like keep Enter for themselves when Enter navigation is context-aware.
enum class TextInputAction { none, search, send, go, newline };

// How a button is drawn; the main-button fallback of shortcut routing presses only filled buttons that
// are not destructive. A plain QPushButton counts as filled, a flat one as a text button.
enum class ButtonStyle { filled, outlined, text, destructive, destructiveOutlined };

void setTextInputAction(QWidget *box, TextInputAction action);
TextInputAction textInputAction(const QWidget *box);

// Marks a text box (or the field around it) that does something of its own on Enter.
void setHasOwnSubmit(QWidget *box, bool own = true);
bool hasOwnSubmit(const QWidget *box);

void setButtonStyle(QAbstractButton *button, ButtonStyle style);
ButtonStyle buttonStyle(const QAbstractButton *button);

// Marks the part of a window that holds its own focus (a page of the shell): the search-box and main-button
// fallbacks and Enter navigation's wrap-around look no further than it. Windows are focus scopes anyway.
void markFocusScope(QWidget *widget, bool scope = true);
bool isFocusScope(const QWidget *widget);
QWidget *focusScopeOf(QWidget *widget);

// Marks one visual row of a list of row widgets; row navigation then counts only the points inside rows.
void markListRow(QWidget *row, bool isRow = true);
bool isListRow(const QWidget *widget);

// Marks what a list shows while its rows are on their way (the loading placeholder): a jump to the first or
// last row asked for meanwhile waits for the rows.
void markLoadingRows(QWidget *placeholder);
bool isLoadingRows(const QWidget *widget);

} // namespace orvane
