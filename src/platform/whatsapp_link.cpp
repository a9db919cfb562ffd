/*
 * Normalises phone numbers and builds the chat address from them.
 */
#include "platform/whatsapp_link.h"

namespace orvane {

std::optional<QString> whatsappNumber(const std::optional<QString> &phone)
{
    QString digits;
    for (const QChar c : phone.value_or(QString())) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // Ten digits become twelve with the prefix; a leading 0 before ten digits makes eleven and
    // gives nothing.
    if (digits.size() == 10)
        return QString(QLatin1String("91") + digits);
    if (digits.size() == 12 && digits.startsWith(QLatin1String("91")))
        return digits;
    return std::nullopt;
}

QUrl whatsappChatUrl(const QString &number, const QString &text)
{
    QString base = QString::fromUtf8(ORVANE_WHATSAPP_BASE);
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    // Both parts are encoded here and parsed as already encoded, so their percent signs are not
    // escaped again.
    const QByteArray address =
        base.toUtf8() + QUrl::toPercentEncoding(number) + "?text=" + QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

} // namespace orvane
