/*
 * Tests two parts of IPv6 handling. chooseIpv6Address ranks a host's address records and explains
 * refusals. readAddressDump parses netlink RTM_NEWADDR replies. The choice rows are written as
 * short texts that record() turns into Ipv6Record values with kernel flag bits and lifetimes. The
 * reply rows are byte-exact netlink messages built from nlmsghdr, ifaddrmsg and rtattr, each
 * padded to four bytes. kernelReply reads them with sequence 1 and compares the described records
 * and the done, error and malformed results.
 */
#include "ipupdate/network/ipv6choice.h"
#include "ipupdate/network/netlinkaddresses.h"

#include <QtTest>

#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>

using namespace ipupdate;

namespace {

// A record written as the address, then its flags and its preferred lifetime in seconds
// ("2409:8a00::1 temporary 3600"); without a number the lifetime is infinite.
Ipv6Record record(const QString &text)
{
    // An unknown word gives 0 through value()'s default, so it adds no flag rather than failing.
    static const QHash<QString, quint32> flagWords = {
        {"permanent", IFA_F_PERMANENT}, {"temporary", IFA_F_TEMPORARY}, {"deprecated", IFA_F_DEPRECATED},
        {"tentative", IFA_F_TENTATIVE}, {"dadfailed", IFA_F_DADFAILED}, {"mngtmpaddr", IFA_F_MANAGETEMPADDR}};
    const QStringList words = text.split(u' ');
    Ipv6Record result;
    result.address = QHostAddress(words.first());
    for (const QString &word : words.mid(1)) {
        bool number = false;
        // Any word that parses as a number sets the lifetime, and the last one wins. For example,
        // "2409:8a00:9::5 permanent 0" gives IFA_F_PERMANENT with lifetime 0.
        const uint seconds = word.toUInt(&number);
        if (number)
            result.preferredLifetime = seconds;
        else
            result.flags |= flagWords.value(word);
    }
    return result;
}

QList<Ipv6Record> records(const QStringList &texts)
{
    QList<Ipv6Record> list;
    for (const QString &text : texts)
        list.append(record(text));
    return list;
}

QString describe(const Ipv6Record &record)
{
    // Flags are printed in hex, so IFA_F_PERMANENT | IFA_F_MANAGETEMPADDR reads flags=180 in the
    // expected strings. An infinite lifetime prints as 4294967295.
    return QStringLiteral("%1 flags=%2 preferred=%3")
        .arg(record.address.toString())
        .arg(record.flags, 0, 16)
        .arg(record.preferredLifetime);
}

// Netlink messages as the kernel lays them out, each part padded to four bytes.
QByteArray padded(QByteArray bytes)
{
    // Pads up to the next multiple of four: 5 bytes gain 3 to make 8, while 8 bytes gain (4 − 0) %
    // 4 = 0.
    bytes.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
    return bytes;
}

template<typename T>
QByteArray bytesOf(const T &value)
{
    // The object's raw bytes in host order, as the kernel writes them.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

QByteArray attribute(quint16 type, const QByteArray &payload)
{
    // rta_len covers the header plus the unpadded payload: a 16-byte address gives RTA_LENGTH(16)
    // = 20. The padding is appended after the length is taken.
    const rtattr header{quint16(RTA_LENGTH(payload.size())), type};
    return padded(bytesOf(header) + payload);
}

QByteArray message(quint16 type, const QByteArray &body, quint32 sequence = 1)
{
    // nlmsg_len counts the header and the unpadded body. NLM_F_MULTI marks the message as part of
    // a dump. The default sequence 1 matches what kernelReply passes to readAddressDump.
    nlmsghdr header{};
    header.nlmsg_len = quint32(NLMSG_LENGTH(body.size()));
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_MULTI;
    header.nlmsg_seq = sequence;
    return padded(bytesOf(header) + body);
}

QByteArray ipv6Bytes(const char *text)
{
    // The 16 address bytes in network order, as IFA_ADDRESS carries them.
    const Q_IPV6ADDR address = QHostAddress(QString::fromLatin1(text)).toIPv6Address();
    return QByteArray(reinterpret_cast<const char *>(address.c), 16);
}

// An RTM_NEWADDR message: the 8-bit flags of its header, and the attributes given.
QByteArray addressMessage(quint8 flags, const QByteArray &attributes, quint8 family = AF_INET6, quint32 sequence = 1)
{
    // Prefix length 64 and interface index 2 are the same for every message. Flags here are only
    // the 8-bit header field; wider flags go in an IFA_FLAGS attribute.
    ifaddrmsg info{};
    info.ifa_family = family;
    info.ifa_prefixlen = 64;
    info.ifa_flags = flags;
    info.ifa_index = 2;
    return message(RTM_NEWADDR, padded(bytesOf(info)) + attributes, sequence);
}

QByteArray cacheInfo(quint32 preferred)
{
    ifa_cacheinfo info{};
    info.ifa_prefered = preferred;
    // The valid lifetime is an hour past the preferred one. An infinite preferred lifetime keeps
    // valid infinite as well, since adding 3600 would wrap around.
    info.ifa_valid = preferred == Ipv6Record::infiniteLifetime ? preferred : preferred + 3600;
    return attribute(IFA_CACHEINFO, bytesOf(info));
}

// The end of a dump whose int body of 0 means no error.
QByteArray done() { return message(NLMSG_DONE, bytesOf(int(0))); }

} // namespace

class TestIpv6Address : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void kernelReply_data();
    void kernelReply();
};

void TestIpv6Address::choice_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("failure");

    QTest::newRow("stable one behind the temporary that the kernel lists first")
        << QStringList{"2409:8a00:1:2:6d1c:93f2:e0a4:7b15 temporary 85000", "2409:8a00:1:2::10 permanent mngtmpaddr",
                       "fe80::1 permanent"}
        << "2409:8a00:1:2::10" << false << QString();
    // The addresses with lifetime 0, the deprecated flag, the tentative flag or the dadfailed flag
    // are all passed over. The one left has no flags and lifetime 3600.
    QTest::newRow("deprecated by its lifetime or its flag, tentative, duplicate")
        << QStringList{"2409:8a00:9::5 permanent 0", "2409:8a00:9::6 permanent deprecated",
                       "2409:8a00:9::7 permanent tentative", "2409:8a00:9::8 permanent dadfailed tentative",
                       "2409:8a00:1::7 3600"}
        << "2409:8a00:1::7" << false << QString();
    // The permanent address wins with 3600 over the non-permanent one with 100000.
    QTest::newRow("static before a longer preferred lifetime")
        << QStringList{"2409:8a00:1::9 100000", "2409:8a00:1::8 permanent 3600"} << "2409:8a00:1::8" << false
        << QString();
    QTest::newRow("longest preferred lifetime")
        << QStringList{"2409:8a00:1::1 600", "2409:8a00:1::2 7200", "2409:8a00:1::3 3600"} << "2409:8a00:1::2"
        << false << QString();
    // Among equal permanent addresses the lowest wins, whatever the list order, so ::a beats ::b
    // and 240e:1::1.
    QTest::newRow("tie: the lower address, whatever the order")
        << QStringList{"2409:8a00:1::b permanent", "240e:1::1 permanent", "2409:8a00:1::a permanent"}
        << "2409:8a00:1::a" << false << QString();
    QTest::newRow("an address from the router's prefix before a temporary one")
        << QStringList{"2409:8a00:1:2:aaaa::1 temporary 86000", "2409:8a00:1:2:bbbb::1 1800"} << "2409:8a00:1:2:bbbb::1"
        << false << QString();
    // Of this list, only 3fff:ffff::1 counts as global unicast.
    QTest::newRow("none global but one")
        << QStringList{"::1 permanent",      "fe80::2 permanent",        "fd12:3456::1 permanent",
                       "fc00::1 permanent",  "2001:db8::1 permanent",    "2001:0:4136:e378::1 permanent",
                       "::ffff:58.1.2.3",    "ff02::1",                  "3fff:ffff::1 permanent",
                       "4000::1 permanent"}
        << "3fff:ffff::1" << false << QString();
    // The stable address is dadfailed, so only temporaries remain. The longest-lived one is chosen
    // and temporary is set.
    QTest::newRow("only temporary ones: the longest-lived, which will change")
        << QStringList{"2409:8a00:1:2:aaaa::1 temporary 3600", "2409:8a00:1:2:bbbb::1 temporary 80000",
                       "2409:8a00:1:2::10 permanent mngtmpaddr dadfailed"}
        << "2409:8a00:1:2:bbbb::1" << true << QString();

    // An empty list and a list with only loopback give the same failure.
    QTest::newRow("no address at all") << QStringList{} << QString() << false
                                       << "没有找到本机的全球 IPv6 地址：本机没有 IPv6 地址。";
    QTest::newRow("only loopback") << QStringList{"::1 permanent"} << QString() << false
                                   << "没有找到本机的全球 IPv6 地址：本机没有 IPv6 地址。";
    // Each unusable address is named with its reason, in list order. Loopback is left out of the
    // list.
    QTest::newRow("unique-local and link-local")
        << QStringList{"fd12:3456:789a::1 permanent", "::1 permanent", "fe80::2cfd:93ff:feb1:2e5e permanent"}
        << QString() << false
        << "没有找到本机的全球 IPv6 地址。本机的 IPv6 地址都不能登记：fd12:3456:789a::1（唯一本地地址）、"
           "fe80::2cfd:93ff:feb1:2e5e（链路本地地址）。";
    QTest::newRow("each reason its own words")
        << QStringList{"2001:db8::1", "2001:0:4136:e378::1", "::ffff:58.1.2.3", "4000::1",
                       "2409:8a00:1::5 temporary deprecated 0", "2409:8a00:1::6 tentative", "2409:8a00:1::7 dadfailed"}
        << QString() << false
        << "没有找到本机的全球 IPv6 地址。本机的 IPv6 地址都不能登记：2001:db8::1（文档示例地址）、"
           "2001:0:4136:e378::1（Teredo 隧道地址）、::ffff:58.1.2.3（IPv4 映射地址）、4000::1（不是全球单播地址）、"
           "2409:8a00:1::5（已经弃用）、2409:8a00:1::6（还在检查网络上有没有重复）、"
           "2409:8a00:1::7（网络上有别的机器用着同一个地址）。";
}

void TestIpv6Address::choice()
{
    QFETCH(QStringList, list);
    QFETCH(QString, chosen);
    QFETCH(bool, temporary);
    QFETCH(QString, failure);

    const ChosenIpv6 result = chooseIpv6Address(records(list));
    QCOMPARE(result.address, chosen);
    QCOMPARE(result.temporary, temporary);
    QCOMPARE(result.failure, failure);
    // A note exists exactly when the chosen address is temporary, and it names that address.
    QCOMPARE(result.note().isEmpty(), !temporary);
    if (temporary)
        QVERIFY(result.note().contains(chosen));
}

void TestIpv6Address::kernelReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("malformed");

    // The stable record carries its wider flags in IFA_FLAGS and an infinite cache lifetime. The
    // temporary record has only the header flag and a lifetime of 85000.
    const QByteArray stable = attribute(IFA_ADDRESS, ipv6Bytes("2409:8a00:1:2::10"))
                              + attribute(IFA_FLAGS, bytesOf(quint32(IFA_F_PERMANENT | IFA_F_MANAGETEMPADDR)))
                              + cacheInfo(Ipv6Record::infiniteLifetime);
    const QByteArray temporary = attribute(IFA_ADDRESS, ipv6Bytes("2409:8a00:1:2:aaaa::1")) + cacheInfo(85000);

    // The temporary record's flags=1 comes from its header flag. The stable record shows its
    // IFA_FLAGS bits as flags=180.
    QTest::newRow("addresses, then the end")
        << addressMessage(IFA_F_TEMPORARY, temporary) + addressMessage(IFA_F_PERMANENT, stable) + done()
        << QStringList{"2409:8a00:1:2:aaaa::1 flags=1 preferred=85000", "2409:8a00:1:2::10 flags=180 preferred=4294967295"}
        << true << 0 << false;
    // Without NLMSG_DONE the part is not done, but its records are still read.
    QTest::newRow("more to come") << addressMessage(IFA_F_TEMPORARY, temporary)
                                  << QStringList{"2409:8a00:1:2:aaaa::1 flags=1 preferred=85000"} << false << 0 << false;
    // IFA_LOCAL is taken over IFA_ADDRESS. With no IFA_CACHEINFO the lifetime is infinite.
    QTest::newRow("own address of a point-to-point link")
        << addressMessage(0, attribute(IFA_LOCAL, ipv6Bytes("2409:8a00::1"))
                                 + attribute(IFA_ADDRESS, ipv6Bytes("2409:8a00::2")))
        << QStringList{"2409:8a00::1 flags=0 preferred=4294967295"} << false << 0 << false;
    // The AF_INET message is skipped, and so is the one with sequence 7, which is not the
    // requested 1. The DONE still ends the part.
    QTest::newRow("IPv4 and other requests left out")
        << addressMessage(0, attribute(IFA_ADDRESS, QByteArray("\x3a\x01\x02\x03", 4)), AF_INET)
               + addressMessage(0, stable, AF_INET6, 7) + done()
        << QStringList{} << true << 0 << false;
    // NLMSG_ERROR carries −EPERM, which is reported as the positive EPERM with done set.
    QTest::newRow("the kernel refuses") << message(NLMSG_ERROR, bytesOf(nlmsgerr{-EPERM, {}})) << QStringList{} << true
                                        << EPERM << false;
    // A negative int in the DONE body is reported the same way, as EBUSY.
    QTest::newRow("the dump ends in an error") << message(NLMSG_DONE, bytesOf(int(-EBUSY))) << QStringList{} << true
                                               << EBUSY << false;

    // The malformed rows below are each built by breaking one valid message.
    const QByteArray whole = addressMessage(0, stable);
    QByteArray longerThanReply = whole;
    // Dropping 8 bytes leaves nlmsg_len claiming more than the reply holds.
    longerThanReply.chop(8);
    QByteArray attributeTooLong = whole;
    // The low byte of the first attribute's rta_len is set to 200, past the message's end.
    attributeTooLong[NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifaddrmsg))] = char(200);
    QByteArray lengthZero = whole;
    // nlmsg_len set to 0, shorter than the header itself.
    lengthZero.replace(0, 4, bytesOf(quint32(0)));
    QTest::newRow("message runs past the reply") << longerThanReply << QStringList{} << false << 0 << true;
    QTest::newRow("attribute runs past its message") << attributeTooLong << QStringList{} << false << 0 << true;
    QTest::newRow("message shorter than its header") << lengthZero << QStringList{} << false << 0 << true;
    // 10 bytes, fewer than a whole nlmsghdr.
    QTest::newRow("header cut short") << whole.left(10) << QStringList{} << false << 0 << true;
    // A 4-byte address inside an AF_INET6 message counts as malformed, whereas a whole AF_INET
    // message is only skipped.
    QTest::newRow("IPv4-sized address in an IPv6 message")
        << addressMessage(0, attribute(IFA_ADDRESS, QByteArray("\x3a\x01\x02\x03", 4))) << QStringList{} << false << 0
        << true;
    // A 4-byte body, too short to hold an ifaddrmsg.
    QTest::newRow("no room for the address header") << message(RTM_NEWADDR, QByteArray(4, '\0')) << QStringList{}
                                                     << false << 0 << true;
}

void TestIpv6Address::kernelReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, records);
    QFETCH(bool, done);
    QFETCH(int, error);
    QFETCH(bool, malformed);

    // Sequence 1 is what every message built here carries unless given another.
    const AddressDumpPart part = readAddressDump(reply, 1);
    QStringList described;
    for (const Ipv6Record &record : part.records)
        described.append(describe(record));
    QCOMPARE(described, records);
    QCOMPARE(part.done, done);
    QCOMPARE(part.error, error);
    QCOMPARE(part.malformed, malformed);
}

// No application object is needed, since only plain functions are tested.
QTEST_APPLESS_MAIN(TestIpv6Address)

#include "test_ipv6address.moc"
