/*
 * Does a request's password hashing ahead in run(), and lets the routes pick up the result or do
 * the work themselves.
 */
#include "http/password_work.h"

#include "store/passwords.h"

namespace orvane::devserver {

void PasswordWork::run()
{
    if (check)
        matches = verifyPassword(checkPassword, checkDigest.isEmpty() ? decoyDigest() : checkDigest);
    if (hash)
        newDigest = hashPassword(newPassword);
}

bool passwordMatches(const Request &request, const QString &password, const QString &digest)
{
    const PasswordWork *work = request.passwords.get();
    // The digest must match too: if the stored one changed since run(), the earlier result is
    // passed over and the password checked afresh.
    if (work && work->check && work->checkPassword == password && work->checkDigest == digest)
        return work->matches;
    return verifyPassword(password, digest.isEmpty() ? decoyDigest() : digest);
}

QString passwordDigest(const Request &request, const QString &password)
{
    const PasswordWork *work = request.passwords.get();
    if (work && work->hash && work->newPassword == password && !work->newDigest.isEmpty())
        return work->newDigest;
    return hashPassword(password);
}

} // namespace orvane::devserver
