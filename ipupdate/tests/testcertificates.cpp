/*
 * Builds a throwaway certificate authority in a temporary folder that lives as long as the object,
 * by running openssl and certutil one after another, and hands its pieces out as Qt SSL objects
 * and paths. The constructor chains the commands so that the first failure stops the rest and
 * leaves its message in m_error. The accessors only read the files those commands left behind, so
 * after a failure they give null certificates and keys. The home folder's NSS database trusts the
 * CA, and enterHome or withHome point HOME at it.
 */
#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

namespace ipupdate::testing {
namespace {

// Both server certificates carry these names: the signed one through server.ext, the self-signed
// one through -addext.
const QString names = QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost");

// Arguments for openssl req that make a fresh P-256 key, unencrypted, in keyFile; serverSide reads
// keys as QSsl::Ec, so the key type must stay EC.
QStringList newKey(const QString &keyFile)
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile};
}

// Missing or unreadable files give empty bytes, so a step that failed shows up later as a null
// certificate or key rather than as an error.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificates::TestCertificates()
{
    const QString openssl = QStringLiteral("openssl");
    const QStringList days = {QStringLiteral("-days"), QStringLiteral("30")};
    const QString serverExtensions = m_dir.filePath(QStringLiteral("server.ext"));
    QFile extensions(serverExtensions);
    // If the file cannot be opened, m_error is set and no command runs.
    if (!extensions.open(QIODevice::WriteOnly)
        || !extensions.write((names + QStringLiteral("\nbasicConstraints=critical,CA:FALSE\n"
                                                     "keyUsage=critical,digitalSignature\n"
                                                     "extendedKeyUsage=serverAuth\n"))
                                 .toLatin1())) {
        m_error = QStringLiteral("cannot write ") + serverExtensions;
        return;
    }
    extensions.close();
    const QString nssdb = QStringLiteral("sql:") + m_dir.filePath(QStringLiteral("home/.pki/nssdb"));
    // The chain below names files relative to m_dir, which run makes the working directory. Its
    // order matters: the CA must exist before the trusted certificate is signed with it, and the
    // database must be created (-N) before the CA is added (-A) with trust "C,,", as an issuer of
    // server certificates.
    QDir(m_dir.path()).mkpath(QStringLiteral("home/.pki/nssdb"));
    // Each step runs only when the one before it succeeded.
    run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(QStringLiteral("ca.key")) + days
                     + QStringList{QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=Ostrand test CA"), QStringLiteral("-addext"),
                                   QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                   QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
        && run(openssl, QStringList{QStringLiteral("req")} + newKey(QStringLiteral("trusted.key"))
                            + QStringList{QStringLiteral("-out"), QStringLiteral("trusted.csr"), QStringLiteral("-subj"),
                                          QStringLiteral("/CN=127.0.0.1")})
        && run(openssl, QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                    QStringLiteral("trusted.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                                    QStringLiteral("-extfile"), serverExtensions, QStringLiteral("-out"),
                                    QStringLiteral("trusted.pem")}
                            + days)
        && run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(QStringLiteral("untrusted.key"))
                            + days
                            + QStringList{QStringLiteral("-out"), QStringLiteral("untrusted.pem"), QStringLiteral("-subj"),
                                          QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), names})
        && run(QStringLiteral("certutil"), {QStringLiteral("-N"), QStringLiteral("-d"), nssdb, QStringLiteral("--empty-password")})
        && run(QStringLiteral("certutil"), {QStringLiteral("-A"), QStringLiteral("-d"), nssdb, QStringLiteral("-n"),
                                            QStringLiteral("Ostrand test CA"), QStringLiteral("-t"), QStringLiteral("C,,"),
                                            QStringLiteral("-i"), QStringLiteral("ca.pem")});
}

// Runs one command in m_dir with its output channels merged and waits up to a minute. A failure to
// start, a timeout, a crash or a non-zero exit all count as failure. Then m_error gets the command
// line, Qt's error text and everything the command printed.
bool TestCertificates::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    m_error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + process.errorString()
              + QLatin1Char('\n') + QString::fromLocal8Bit(process.readAll());
    return false;
}

// Starts from a copy of the default configuration and loads name.pem and name.key from the folder.
QSslConfiguration TestCertificates::serverSide(const QString &name) const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(contentsOf(m_dir.filePath(name + QStringLiteral(".pem")))));
    configuration.setPrivateKey(QSslKey(contentsOf(m_dir.filePath(name + QStringLiteral(".key"))), QSsl::Ec));
    // A browser sends no certificate of its own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

QSslConfiguration TestCertificates::trusted() const
{
    return serverSide(QStringLiteral("trusted"));
}

QSslConfiguration TestCertificates::untrusted() const
{
    return serverSide(QStringLiteral("untrusted"));
}

// Reads every PEM certificate in ca.pem; the list is empty if the file is missing.
QList<QSslCertificate> TestCertificates::authority() const
{
    return QSslCertificate::fromData(contentsOf(authorityFile()));
}

QString TestCertificates::authorityFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

QString TestCertificates::home() const
{
    return m_dir.filePath(QStringLiteral("home"));
}

// Only this process's environment changes; children started later inherit it unless they are given
// another.
void TestCertificates::enterHome() const
{
    qputenv("HOME", QFile::encodeName(home()));
}

// `base` is a copy, so the caller's environment stays as it was; any HOME in it is replaced.
QProcessEnvironment TestCertificates::withHome(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("HOME"), home());
    return base;
}

} // namespace ipupdate::testing
