#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace orvane {

class ApiException;

// A green notice with the message at the foot of the context's window. A new notice replaces the shown one.
void showSuccess(QWidget *context, const QString &message);

// A red notice with the error's message: an ApiException's own, anything else through ApiException::from.
// A plain text that is not blank is shown as it is.
void showError(QWidget *context, const ApiException &error);
void showError(QWidget *context, std::exception_ptr error);
void showError(QWidget *context, const QString &message);

// The text of the notice currently shown in the context's window, or the empty text (for tests and for
// assistive technology).
QString currentNoticeText(QWidget *context);

} // namespace orvane
