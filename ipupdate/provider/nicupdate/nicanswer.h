#pragma once

#include "ipupdate/provider/providerrule.h"

#include <QByteArray>
#include <QString>

// The answer of the update protocol that dynamic-domain providers offer: one line such as
// "good 58.1.2.3" or "badauth", and what the providers' own rules ask of the sends after it.
// No network: the reader takes what the request received.
namespace ipupdate {

enum class NicCode {
    Good,       // good <address>: the record now holds the address
    NoChange,   // nochg <address>: it held it already
    BadAuth,    // badauth, or HTTP 401: account or password refused
    NotDonator, // !donator: a feature of paying accounts only
    NotFqdn,    // notfqdn: the host name is no full domain name
    NoHost,     // nohost: no such host in the account
    NumHost,    // numhost: too many hosts in one request
    Abuse,      // abuse: the host is blocked for abuse
    BadAgent,   // badagent: the provider refuses the client
    DnsError,   // dnserr: the provider's name servers failed
    Trouble,    // 911: trouble or maintenance at the provider
    HttpError,  // an HTTP error status other than 401
    Unknown,    // anything else
};

struct NicAnswer {
    NicCode code = NicCode::Unknown;
    // The HTTP status of the answer.
    int status = 0;
    // The provider's first line that holds anything, blanks around it removed, without its line
    // break; decoded as UTF-8. Shown to the user only through providerWords.
    QString line;

    bool succeeded() const { return code == NicCode::Good || code == NicCode::NoChange; }
    NicRule rule() const;
    // The code's meaning for the user, in Chinese, with the code itself in brackets, so that
    // it can be looked up.
    QString meaning() const;
    // The meaning after whether the update went through: "更新成功：" or "更新没有成功：".
    QString words() const;
};

// The most of an answer's body that is read; what came after it is never looked at.
constexpr qsizetype nicAnswerLimit = 64 * 1024;

// Reads an answer with HTTP `status` and the first bytes of its `body`, at most
// nicAnswerLimit of them (more are not looked at).
NicAnswer readNicAnswer(int status, const QByteArray &body);

// The protocol's own name of a code ("good", "badauth", "!donator" …); empty for HttpError and
// Unknown. The record keeps it.
QString nicCodeName(NicCode code);
// The code of a name that nicCodeName gives; Unknown for any other text.
NicCode nicCodeNamed(const QString &name);

} // namespace ipupdate
