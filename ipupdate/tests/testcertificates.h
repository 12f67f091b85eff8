#pragma once

#include <QProcessEnvironment>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

// https on loopback for the tests, made afresh for each run with the openssl command:
// - a test CA, and a server certificate it signed for 127.0.0.1 and localhost;
// - a self-signed certificate for the same names that nothing trusts;
// - a home folder whose NSS database ($HOME/.pki/nssdb, made with certutil) trusts the test CA
//   for web sites. The browser engine reads the database of $HOME, so an engine started with
//   that home, in this process or in a child, trusts the CA, and no engine elsewhere does.
namespace ipupdate::testing {

class TestCertificates {
public:
    // Makes the certificates and the home; error() says what failed.
    TestCertificates();

    // Empty when everything was made; otherwise the command that failed and what it said.
    const QString &error() const { return m_error; }

    // A TestServer's side: the CA's server certificate, or the self-signed one, with its key.
    QSslConfiguration trusted() const;
    QSslConfiguration untrusted() const;

    // The test CA, for a client of the network library that a test makes (the library trusts
    // the system's authorities, never the home's), and its file, for a program that a test starts
    // with SSL_CERT_FILE.
    QList<QSslCertificate> authority() const;
    QString authorityFile() const;

    // The home folder that trusts the test CA.
    QString home() const;
    // Makes it this process's HOME; call before the first page starts the engine.
    void enterHome() const;
    // `base` with HOME set to it, for a program the test starts.
    QProcessEnvironment withHome(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

private:
    bool run(const QString &program, const QStringList &arguments);
    QSslConfiguration serverSide(const QString &name) const;

    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace ipupdate::testing
