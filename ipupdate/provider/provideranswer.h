#pragma once

#include <QString>
#include <QUrl>

namespace ipupdate {

// How the browser finished loading a page of the provider.
struct PageLoad {
    enum class Result {
        Loaded,    // a page arrived with a status below 400
        HttpError, // a page arrived with status 4xx or 5xx
        Failed,    // no page arrived: refused, cut off, timed out, no network
        Certificate, // the engine refused the site's certificate; `detail` says why, in its words
        Elsewhere, // a page arrived from another origin than the provider's; `detail` names it
        Ended,     // the page's process in the browser ended; `detail` says how
        Refused,   // the filled form was to go off the provider's origin, to `address`, and was
                   // stopped before it left; `detail` is the provider's origin
    };
    Result result = Result::Loaded;
    // The HTTP status for a page that arrived (0 when the browser did not say), the browser's
    // network error number for one that did not.
    int code = 0;
    // The browser's name for a network error, such as "net::ERR_CONNECTION_REFUSED", the
    // engine's reason for refusing a certificate, the origin of a page from elsewhere, how the
    // page's process ended, or the provider's origin that a refused submission was held to.
    QString detail;
    // Where the browser went or tried to go; empty when it did not say.
    QUrl address = {};
};

// What the provider says, ready to show: `title` and `visibleText`, whitespace collapsed, cut to
// ProviderAnswer::wordsLength characters; or a note in their place when they repeat `secret`,
// the password just sent, in any form.
QString providerWords(const QString &title, const QString &visibleText, const QString &secret);

// What the provider answered: how its page loaded and the words on it, ready to tell the user.
class ProviderAnswer {
public:
    // `secret` is the password just sent: the words of a page that repeats it, in any form, are
    // not shown at all.
    ProviderAnswer(PageLoad load, const QString &title, const QString &visibleText, const QString &secret);

    // The update did not go through: an error status, or no answer page at all.
    bool failed() const { return m_load.result != PageLoad::Result::Loaded; }
    const PageLoad &load() const { return m_load; }
    // The page's title and text, whitespace collapsed, cut to a few hundred characters; or a
    // note in their place when they repeat the password.
    const QString &words() const { return m_words; }
    // One line for the user, in Chinese, that says plainly whether the update went through.
    QString message() const;

    // The longest provider's text shown, in characters.
    static constexpr qsizetype wordsLength = 300;

private:
    PageLoad m_load;
    QString m_words;
};

} // namespace ipupdate
