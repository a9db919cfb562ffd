/*
 * Switches the pages of a QStackedWidget or QStackedLayout as a load goes on, with templates
 * because the two share no base class offering these calls. Loading and failure show their own
 * page and return false; success returns true and leaves the current page for the caller to
 * change.
 */
#include "shared/stack_page.h"

#include "shared/error_retry.h"

#include <QStackedLayout>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// `page` is the caller's own pointer, null or a page of this stack, and ends up at `next`. The old
// page is deleted later, as the call may come from one of its own signals.
template<typename Stack>
void replacePage(Stack &stack, QWidget *&page, QWidget *next)
{
    if (page) {
        stack.removeWidget(page);
        page->deleteLater();
    }
    page = next;
    stack.addWidget(next);
    stack.setCurrentWidget(next);
}

template<typename Stack>
bool showLoadPhase(Stack &stack, QWidget *loading, QWidget *&failure, LoadStatus status,
                   const std::optional<QString> &error, std::function<void()> retry)
{
    switch (status) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        stack.setCurrentWidget(loading);
        return false;
    case LoadStatus::failure:
        // Made anew on each failure, so its text and retry belong to the latest one.
        replacePage(stack, failure, new ErrorRetry(error.value_or(u"Could not load"_s), std::move(retry)));
        return false;
    case LoadStatus::success:
        break;
    }
    return true;
}

} // namespace

void replaceStackPage(QStackedWidget &stack, QWidget *&page, QWidget *next)
{
    replacePage(stack, page, next);
}

void replaceStackPage(QStackedLayout &stack, QWidget *&page, QWidget *next)
{
    replacePage(stack, page, next);
}

bool showStackLoadPhase(QStackedWidget &stack, QWidget *loading, QWidget *&failure, LoadStatus status,
                        const std::optional<QString> &error, std::function<void()> retry)
{
    return showLoadPhase(stack, loading, failure, status, error, std::move(retry));
}

bool showStackLoadPhase(QStackedLayout &stack, QWidget *loading, QWidget *&failure, LoadStatus status,
                        const std::optional<QString> &error, std::function<void()> retry)
{
    return showLoadPhase(stack, loading, failure, status, error, std::move(retry));
}

} // namespace orvane
