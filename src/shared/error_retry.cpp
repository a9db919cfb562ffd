/*
 * Fills an EmptyState with the failure icon, title and Retry button. The exception constructor
 * turns the error into its message through ApiException, then delegates to the text one.
 */
#include "shared/error_retry.h"

#include "core/api_exception.h"
#include "shared/app_icons.h"

namespace orvane {

ErrorRetry::ErrorRetry(std::exception_ptr error, std::function<void()> retry, QWidget *parent)
    : ErrorRetry(ApiException::from(error).message(), std::move(retry), parent)
{ }

ErrorRetry::ErrorRetry(const QString &message, std::function<void()> retry, QWidget *parent)
    : EmptyState(AppIcons::cloudOff(), QStringLiteral("Could not load"), message,
                 Action {QStringLiteral("Retry"), std::move(retry)}, parent)
{ }

} // namespace orvane

#include "moc_error_retry.cpp"
