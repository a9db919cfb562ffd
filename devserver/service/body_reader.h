#pragma once

#include "http/http_types.h"

#include <functional>
#include <memory>

class QObject;
class QThreadPool;

namespace orvane::devserver {

class HttpResponder;
struct HttpRequest;

// Reads the bodies of requests: JSON into the request's `body`, or a restore's and an import's in place, a
// record at a time, never as one tree (its `sentBackup`). A large body, or one kept in a file, is read on a
// worker thread, so that the other requests keep moving.
class BodyReader
{
public:
    BodyReader();
    // Waits for a body being read.
    ~BodyReader();
    BodyReader(const BodyReader &) = delete;
    BodyReader &operator=(const BodyReader &) = delete;

    // Reads the body `sent` came with into `request` (in place when `inPlace`), then hands the request to
    // `done`: at once when the body is small and in memory, else on the thread of `receiver`. A body that is
    // not JSON is refused through `responder` instead.
    void read(const HttpRequest &sent, Request request, bool inPlace, QObject *receiver,
              const HttpResponder &responder, std::function<void(Request)> done);

private:
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace orvane::devserver
