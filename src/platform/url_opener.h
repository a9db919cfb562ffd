#pragma once

#include <QStringList>
#include <QUrl>

namespace orvane {

// Hands an address to the operating system: the default browser, or the application registered for the
// address's scheme. Tests put a fake in its place.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // True when the system took the address.
    virtual bool open(const QUrl &url) = 0;

    // The one that asks the operating system.
    static UrlOpener &system();
};

// Whether `url` may go to the system launcher as a sign-in page: https only, no user name or password in
// it, and a host that is one of `hosts` (compared without case). Anything else (file:, custom schemes, UNC
// paths, plain http, a look-alike host) could start a local program or leak the sign-in, so it is refused.
bool isAllowedSignInUrl(const QUrl &url, const QStringList &hosts);

// The hosts whose sign-in pages the program opens (a setting of the build).
QStringList signInHosts();

// Opens `address` through `opener` when isAllowedSignInUrl passes for signInHosts() (or `hosts` when
// given). False when refused or when the system did not take it.
bool openSignInPage(UrlOpener &opener, const QString &address, const QStringList &hosts = {});

} // namespace orvane
