#pragma once

#include "books/books_refusal.h"
#include "http/http_types.h"

#include <utility>

namespace orvane::devserver {

// The answer the service gives to a refusal of the books: what was sent breaks a rule (400 "invalid"),
// is dated in closed books (400 "books_closed"), is named by other records (409 "in_use"), or is too large
// (413 "too_large").
HttpError answerTo(const BooksRefusal &refusal);

// Runs `work`, answering a refusal of the books as the service answers it (throws the HttpError).
template<typename Work>
decltype(auto) answeringBooks(Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const BooksRefusal &refusal) {
        throw answerTo(refusal);
    }
}

} // namespace orvane::devserver
