#include "service/sign_in_read.h"

#include "store/store.h"

#include <QtDebug>

#include <stdexcept>

namespace orvane::devserver {

std::optional<Reply> signInFromRead(Store &store, const ServiceLimits &limits,
                                    const std::function<Reply()> &answer)
{
    // Nearly every sign-in is a login back into the company it used last, which changes nothing stored: it is
    // answered here, from what this connection reads, rather than after the turn to write, which a part of
    // long work (an import, a restore) holds, and behind the writes that wait for it on the thread of writes.
    // The connection reads only meanwhile: a sign-in that would write (into another company, the master's
    // recorded in the audit log) fails at its first write and goes to the thread of writes like any write.
    // It runs in a queued call, where nothing may be thrown: any failure, of the read's start and end too,
    // sends the sign-in on to the thread of writes.
    std::optional<Reply> reply;
    bool readOnly = false;
    try {
        store.beginRead();
        store.setQueryOnly(true);
        readOnly = true;
        if (limits.signInReadBegun)
            limits.signInReadBegun();
        reply = answer();
    } catch (const HttpError &error) {
        reply = Reply {error.status(), error.toJson(), error.headers()};
    } catch (const std::exception &) {
        reply.reset();
    }
    if (readOnly) {
        try {
            store.setQueryOnly(false);
        } catch (const std::exception &error) {
            // Tried again by the next sign-in; this connection writes nothing else meanwhile.
            qWarning().noquote() << "A sign-in's read did not end:" << QString::fromLocal8Bit(error.what());
        }
    }
    store.rollback();
    return reply;
}

} // namespace orvane::devserver
