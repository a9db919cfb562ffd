#pragma once

#include "shared/empty_state.h"

#include <exception>

namespace orvane {

// The failure view of a screen that loads: "Could not load", the error's message and "Retry".
class ErrorRetry : public EmptyState
{
    Q_OBJECT

public:
    ErrorRetry(std::exception_ptr error, std::function<void()> retry, QWidget *parent = nullptr);
    // A message already made (a holder's error text).
    ErrorRetry(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
};

} // namespace orvane
