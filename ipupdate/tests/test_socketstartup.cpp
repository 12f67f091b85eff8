/*
 * Checks the socket start-up checks against a fake socket layer and the system one.
 * SocketsInitialize asks the layer's WSAStartup for version 257 (0x0101). It then checks the start
 * result, the offered version and the socket count, and returns the message of the first check
 * that fails, or an empty string when all pass. lobyte and hibyte split the version word.
 * socketCountFor turns the open-file limit into a socket count that stops at 32767. OpenFileLimit
 * lowers that limit for a scope so the system layer can be seen to fail.
 */
#include "ipupdate/network/socketstartup.h"
#include "fakesocketlayer.h"

#include <QtTest>

#include <limits>
#include <sys/resource.h>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

// Sets the number of files this process may open for as long as it lives.
class OpenFileLimit {
public:
    // Only the soft limit changes and the hard one stays as saved, so the destructor may raise it
    // back; active_ records whether setrlimit took, so callers can skip when it did not.
    explicit OpenFileLimit(rlim_t files)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit changed = saved_;
        changed.rlim_cur = files;
        active_ = ::setrlimit(RLIMIT_NOFILE, &changed) == 0;
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

} // namespace

class TestSocketStartup : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void versionBytes_data();
    void versionBytes();
    void socketCount_data();
    void socketCount();
    void systemLayer();
};

void TestSocketStartup::checks_data()
{
    QTest::addColumn<int>("startResult");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("sockets");
    QTest::addColumn<QString>("message"); // empty: the checks pass

    // The low byte is the major number and the high byte the minor, as the messages show: 0x0001
    // reads 1.0 and 0x0100 reads 0.1, while 0x0101 (1.1) and 0x0002 (2.0) pass. The trailing space
    // in the version messages is part of the expected text.
    QTest::newRow("1.1 with sockets") << 0 << 0x0101 << 1 << "";
    QTest::newRow("2.0") << 0 << 0x0002 << 1 << "";
    QTest::newRow("2.2, many sockets") << 0 << 0x0202 << 32767 << "";
    QTest::newRow("1.0") << 0 << 0x0001 << 100
                         << "Windows Sockets version 1.0 is not supported by winsock.dll ";
    QTest::newRow("0.0") << 0 << 0x0000 << 100
                         << "Windows Sockets version 0.0 is not supported by winsock.dll ";
    QTest::newRow("0.1") << 0 << 0x0100 << 100
                         << "Windows Sockets version 0.1 is not supported by winsock.dll ";
    QTest::newRow("no sockets") << 0 << 0x0101 << 0
                                << "This application requires a minimum of 1 supported sockets.";
    QTest::newRow("negative socket count") << 0 << 0x0101 << -1
                                           << "This application requires a minimum of 1 supported sockets.";
    // Only the first failing check speaks, even when the record would fail the others too.
    QTest::newRow("start-up fails") << 10091 << 0x0000 << 0 << "Winsock.dll is not responding.";
    QTest::newRow("version and sockets both bad")
        << 0 << 0x0001 << 0 << "Windows Sockets version 1.0 is not supported by winsock.dll ";
}

void TestSocketStartup::checks()
{
    QFETCH(int, startResult);
    QFETCH(int, version);
    QFETCH(int, sockets);
    QFETCH(QString, message);

    FakeSocketLayer layer;
    layer.startResult = startResult;
    // The narrowing casts keep every row in range, since 32767 is the largest qint16 and -1 stays
    // negative.
    layer.offered.wVersion = qint16(version);
    layer.offered.iMaxSockets = qint16(sockets);

    QCOMPARE(SocketsInitialize(layer), message);
    // Whatever the layer offers, the request is always for 257.
    QCOMPARE(layer.requestedVersion, quint16(257));
}

void TestSocketStartup::versionBytes_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");

    QTest::newRow("0101") << 0x0101 << 1 << 1;
    QTest::newRow("0202") << 0x0202 << 2 << 2;
    QTest::newRow("7FFF") << 0x7FFF << 255 << 127;
    QTest::newRow("8100") << 0x8100 << 0 << 129;
    QTest::newRow("8101") << 0x8101 << 1 << 130;
    QTest::newRow("FFFF") << 0xFFFF << 255 << 0;
}

void TestSocketStartup::versionBytes()
{
    QFETCH(int, word);
    QFETCH(int, lo);
    QFETCH(int, hi);

    // The word passes through quint16 and then qint16, so 0x8100 and up arrive as negative values,
    // for example 0xFFFF as -1; lo and hi are what lobyte and hibyte must return for those.
    QCOMPARE(lobyte(qint16(quint16(word))), lo);
    QCOMPARE(hibyte(qint16(quint16(word))), hi);
}

void TestSocketStartup::socketCount_data()
{
    QTest::addColumn<quint64>("openFiles");
    QTest::addColumn<int>("sockets");

    QTest::newRow("none") << quint64(0) << 0;
    QTest::newRow("one") << quint64(1) << 1;
    QTest::newRow("largest count") << quint64(32767) << 32767;
    // Merely dropping the high bits would turn these into no socket or a negative count.
    QTest::newRow("65536") << quint64(65536) << 32767;
    QTest::newRow("32768") << quint64(32768) << 32767;
    QTest::newRow("unlimited") << std::numeric_limits<quint64>::max() << 32767;
}

void TestSocketStartup::socketCount()
{
    QFETCH(quint64, openFiles);
    QFETCH(int, sockets);

    QCOMPARE(socketCountFor(openFiles), qint16(sockets));
}

void TestSocketStartup::systemLayer()
{
    {
        WsaData data;
        // The real layer must start, report version 257 and offer at least one socket.
        QCOMPARE(systemSocketLayer().WSAStartup(257, data), 0);
        QCOMPARE(data.wVersion, qint16(257));
        QVERIFY(data.iMaxSockets >= 1);
        QCOMPARE(SocketsInitialize(systemSocketLayer()), QString());
    }

    // A process that may open no file may open no socket either.
    QString failure;
    {
        // Lowering the soft limit to 0 keeps the process from opening any descriptor, sockets
        // included; a QSKIP still runs the destructor and restores the limit.
        OpenFileLimit none(0);
        if (!none.active())
            QSKIP("the open-file limit cannot be lowered here");
        // The result is kept outside the block, so the limit is back to its saved value before the
        // comparison runs.
        failure = SocketsInitialize(systemSocketLayer());
    }
    QCOMPARE(failure, QStringLiteral("This application requires a minimum of 1 supported sockets."));
}

QTEST_GUILESS_MAIN(TestSocketStartup)
#include "test_socketstartup.moc"
