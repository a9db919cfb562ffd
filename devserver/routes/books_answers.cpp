/*
 * Turns a refusal of the books into an HTTP error with a status and a code. Invalid leaves the
 * switch for the general 400 at the end, which also catches a reason without a case.
 */
#include "routes/books_answers.h"

namespace orvane::devserver {

HttpError answerTo(const BooksRefusal &refusal)
{
    switch (refusal.reason()) {
    case BooksRefusal::Reason::Invalid:
        break;
    case BooksRefusal::Reason::BooksClosed:
        return HttpError(400, refusal.message(), QStringLiteral("books_closed"));
    case BooksRefusal::Reason::InUse:
        return HttpError(409, refusal.message(), QStringLiteral("in_use"));
    case BooksRefusal::Reason::TooLarge:
        return HttpError(413, refusal.message(), QStringLiteral("too_large"));
    }
    return HttpError(400, refusal.message(), QStringLiteral("invalid"));
}

} // namespace orvane::devserver
