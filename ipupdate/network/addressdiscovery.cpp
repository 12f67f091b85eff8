#include "ipupdate/network/addressdiscovery.h"

#include "ipupdate/network/addresschoice.h"

namespace ipupdate {
namespace {

constexpr qsizetype hostNameLength = 256;

// An integer as the messages write it: a blank in front when it is not negative.
QString signPlaceText(int value)
{
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

// The host name as it stands in the 256-place buffer: up to its NUL, without surrounding blanks.
QByteArray hostNameText(const QByteArray &buffer)
{
    QByteArray name = buffer.left(hostNameLength);
    const qsizetype nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    qsizetype from = 0;
    qsizetype to = name.size();
    while (from < to && name[from] == ' ')
        ++from;
    while (to > from && name[to - 1] == ' ')
        --to;
    return name.sliced(from, to - from);
}

QString dottedText(const QByteArray &address, qint16 length)
{
    QStringList parts;
    for (qsizetype i = 0; i < qMin<qsizetype>(length, address.size()); ++i)
        parts.append(QString::number(uchar(address[i])));
    return parts.join(u'.');
}

} // namespace

DiscoveredAddress findLocalAddress(SocketLayer &layer)
{
    QByteArray buffer;
    if (layer.gethostname(buffer) == SOCKET_ERROR)
        return {{}, QStringLiteral("Windows Sockets error ") + signPlaceText(layer.WSAGetLastError())};

    const auto host = layer.gethostbyname(hostNameText(buffer));
    if (!host)
        return {{}, QStringLiteral("Winsock.dll is not responding.")};

    // An empty list finds nothing: there is no address to show.
    QStringList dotted;
    for (const QByteArray &address : host->addresses)
        dotted.append(dottedText(address, host->addressLength));
    return {chooseAddress(dotted), {}};
}

} // namespace ipupdate
