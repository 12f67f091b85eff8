#include "ipupdate/network/addresschoice.h"

#include <QHostAddress>

#include <algorithm>
#include <utility>

namespace ipupdate {
namespace {

// The special-purpose ranges that the internet does not route to one machine; made on first
// use, not at start-up.
const auto &specialRanges()
{
    static const std::pair<QHostAddress, int> ranges[] = {
        {QHostAddress(QStringLiteral("0.0.0.0")), 8},      {QHostAddress(QStringLiteral("10.0.0.0")), 8},
        {QHostAddress(QStringLiteral("100.64.0.0")), 10},  {QHostAddress(QStringLiteral("127.0.0.0")), 8},
        {QHostAddress(QStringLiteral("169.254.0.0")), 16}, {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.0.0.0")), 24},   {QHostAddress(QStringLiteral("192.0.2.0")), 24},
        {QHostAddress(QStringLiteral("192.88.99.0")), 24}, {QHostAddress(QStringLiteral("192.168.0.0")), 16},
        {QHostAddress(QStringLiteral("198.18.0.0")), 15},  {QHostAddress(QStringLiteral("198.51.100.0")), 24},
        {QHostAddress(QStringLiteral("203.0.113.0")), 24}, {QHostAddress(QStringLiteral("224.0.0.0")), 4},
        {QHostAddress(QStringLiteral("240.0.0.0")), 4},
    };
    return ranges;
}

// The first three characters read as a decimal number (digits, then tenths after a point),
// compared with 100: an address passes exactly when its first byte is 101 to 255.
bool passesAddressTest(const QString &dotted)
{
    const QString head = dotted.left(3);
    double number = 0;
    double scale = 0;
    for (const QChar c : head) {
        if (c == u'.' && scale == 0) {
            scale = 0.1;
        } else if (c.isDigit()) {
            const int digit = c.digitValue();
            if (scale == 0) {
                number = number * 10 + digit;
            } else {
                number += digit * scale;
                scale /= 10;
            }
        } else {
            break;
        }
    }
    return number > 100;
}

} // namespace

bool isPublicAddress(const QString &dotted)
{
    const QHostAddress address(dotted);
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    return std::none_of(std::begin(specialRanges()), std::end(specialRanges()),
                        [&](const auto &range) { return address.isInSubnet(range); });
}

QString chooseAddress(const QStringList &dotted)
{
    for (const QString &address : dotted) {
        if (isPublicAddress(address))
            return address;
    }
    for (const QString &address : dotted) {
        if (passesAddressTest(address))
            return address;
    }
    return dotted.isEmpty() ? QString() : dotted.constLast();
}

} // namespace ipupdate
