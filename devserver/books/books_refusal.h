#pragma once

#include <QString>

#include <stdexcept>

namespace orvane::devserver {

// A rule of the books refused what was asked. The books know nothing of requests: the routes answer a
// refusal as the service answers what the client sent, by its reason. Its message is the user's to read.
class BooksRefusal : public std::runtime_error
{
public:
    enum class Reason {
        Invalid, // what was asked breaks a rule of the books
        BooksClosed, // it is dated in books that are closed
        InUse, // other records name it: they go first
        TooLarge, // a record beyond the largest the service keeps
    };

    BooksRefusal(Reason reason, QString message);

    Reason reason() const { return m_reason; }
    const QString &message() const { return m_message; }

private:
    Reason m_reason;
    QString m_message;
};

// Refuses what breaks a rule of the books (Reason::Invalid), with the message the user reads.
[[noreturn]] void refuseBooks(const QString &message);

} // namespace orvane::devserver
