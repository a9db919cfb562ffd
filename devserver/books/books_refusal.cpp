/*
 * Carries a refused books rule as an exception, with its reason and message.
 */
#include "books/books_refusal.h"

namespace orvane::devserver {

// The base is initialised first, so the message is copied before it is moved.
BooksRefusal::BooksRefusal(Reason reason, QString message)
    : std::runtime_error(message.toStdString())
    , m_reason(reason)
    , m_message(std::move(message))
{ }

void refuseBooks(const QString &message)
{
    throw BooksRefusal(BooksRefusal::Reason::Invalid, message);
}

} // namespace orvane::devserver
