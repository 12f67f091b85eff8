// The three DNS hosts' stand-ins of the tests, served over http on loopback for the benchmark of
// `Ostrand --update` with each host's API: every run finds the record at another address, so
// that each update both reads and writes.
//
//   bench_dnshoststandin ALIDNS_PORT DNSPOD_PORT CLOUDFLARE_PORT     (runs until it is ended)
//
// Each host holds the zone example.com with the A record home.example.com, for the key id
// "bench" and the secret "bench".

#include "dnshostserver.h"

#include <QCoreApplication>

using namespace ipupdate::testing;

namespace {

const QString bench = QStringLiteral("bench");
const standin::Record away{"7", "home.example.com", "A", "192.0.2.1", 600, "default", false, {}};

// Serves `host`, putting its record back to `away` after every answer.
template <typename Host>
void serveResetting(TestServer &server, Host &host)
{
    host.zone.records = {away};
    serveHost(server, host, [&host] { host.zone.records = {away}; });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList ports = application.arguments().mid(1);
    if (ports.size() != 3) {
        qCritical("usage: bench_dnshoststandin ALIDNS_PORT DNSPOD_PORT CLOUDFLARE_PORT");
        return 2;
    }
    standin::Alidns alidns(bench, bench);
    standin::Dnspod dnspod(bench, bench);
    standin::Cloudflare cloudflare(bench);
    TestServer alidnsServer(quint16(ports[0].toUInt()));
    TestServer dnspodServer(quint16(ports[1].toUInt()));
    TestServer cloudflareServer(quint16(ports[2].toUInt()));
    serveResetting(alidnsServer, alidns);
    serveResetting(dnspodServer, dnspod);
    serveResetting(cloudflareServer, cloudflare);
    return application.exec();
}
