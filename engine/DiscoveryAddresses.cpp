/*
 * Extracts address text by plain string matching; the first and last functions do not check that a
 * result is a valid address, which is left to isDottedIPv4().
 */
#include "engine/DiscoveryAddresses.h"

#include <QRegularExpression>

#include <arpa/inet.h>

using namespace Qt::StringLiterals;

namespace DiscoveryAddresses {

QSet<QString> manualAddressesFromText(const QString &text)
{
    QSet<QString> addresses;
    static const QRegularExpression separators(u"[\n\r\t, ]"_s);
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.contains(u'.'))
            addresses.insert(trimmed);
    }
    return addresses;
}

bool isDottedIPv4(const QString &text)
{
    in_addr parsed{};
    // inet_pton gives 1 only for a complete address, 0 for malformed text.
    return ::inet_pton(AF_INET, text.toLatin1().constData(), &parsed) == 1;
}

QStringList addressesFromArpOutput(const QString &output)
{
    QStringList addresses;
    for (const QString &line : output.split(u'\n')) {
        if (!line.contains(u"lifx"_s))
            continue;
        const qsizetype open = line.indexOf(u'(');
        const qsizetype close = line.indexOf(u')');
        if (open < 0 || close < 0 || close < open)
            continue;
        // In "lifx (ab)" the brackets are at 5 and 8, so this takes 2 characters from 6.
        addresses.append(line.mid(open + 1, close - open - 1));
    }
    return addresses;
}

} // namespace DiscoveryAddresses
