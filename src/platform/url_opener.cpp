/*
 * Checks a sign-in address against the allowed hosts and only then hands it to a UrlOpener, by
 * default none other than the one the caller passes in.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>

namespace orvane {

namespace {

class SystemUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

UrlOpener &UrlOpener::system()
{
    static SystemUrlOpener opener;
    return opener;
}

bool isAllowedSignInUrl(const QUrl &url, const QStringList &hosts)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    // A port of -1 means none was given, so an address without a port or with :443 passes and
    // :8443 is refused.
    if (!url.userInfo().isEmpty() || (url.port() != -1 && url.port() != 443))
        return false;
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return false;
    for (const QString &allowed : hosts) {
        // The whole host must match; a subdomain of a listed host does not.
        if (!allowed.isEmpty() && host.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList signInHosts()
{
    return QString::fromUtf8(ORVANE_SIGN_IN_HOSTS).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool openSignInPage(UrlOpener &opener, const QString &address, const QStringList &hosts)
{
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowedSignInUrl(url, hosts.isEmpty() ? signInHosts() : hosts))
        return false;
    return opener.open(url);
}

} // namespace orvane
