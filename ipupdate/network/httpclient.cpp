/*
 * Runs one libcurl transfer at a time on a multi handle driven by Qt's event loop. send builds a
 * Transfer holding the easy handle, the limits and the reply so far, then adds it to the multi
 * handle. From then on libcurl asks, through CurlCallbacks, for socket notifiers (watch) and a
 * single-shot timer, and each firing of these calls act, which lets libcurl work and then runs
 * finishIfDone. When libcurl reports the transfer done, finishIfDone maps its result code to an
 * HttpReply outcome, and finish drops the transfer and queues the caller's callback. Transfer's
 * header and body callbacks fill the reply and abort the transfer as soon as a limit is passed.
 */
#include "ipupdate/network/httpclient.h"

#include "common/credits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace ipupdate {
namespace {

// Providers block anonymous clients and borrowed browser names: the program names itself.
QByteArray userAgent()
{
    return "Ostrand/" + QString::fromUtf16(common::credits::versionText).toLatin1();
}

// Whether `path` is `place`, links followed.
bool isSame(const QString &path, const QString &place)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing path never counts as
    // the same place, not even as another missing one.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(place).canonicalFilePath();
}

// The authorities that SSL_CERT_FILE and SSL_CERT_DIR name, in PEM, as OpenSSL's own programs
// take them: libcurl reads neither. The system's own file and folder among them are left out,
// as libcurl reads those anyway.
QByteArray authoritiesNamedByEnvironment(const QString &systemFile, const QString &systemFolder)
{
    QByteArray pem;
    const auto add = [&pem](const QString &path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            pem += file.readAll() + '\n';
    };
    // The variable may hold a list of paths separated by colons; it is split and each part is
    // checked, and unreadable files add nothing.
    if (const QString file = qEnvironmentVariable("SSL_CERT_FILE"); !file.isEmpty() && !isSame(file, systemFile))
        add(file);
    for (const QString &folder : qEnvironmentVariable("SSL_CERT_DIR").split(u':', Qt::SkipEmptyParts)) {
        if (isSame(folder, systemFolder))
            continue;
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name))
            add(entry.filePath());
    }
    return pem;
}

// libcurl's own default of a text setting, such as where the system's authorities lie.
QString curlDefault(CURLINFO item)
{
    // A throwaway easy handle is made only to read the defaults libcurl was built with.
    CURL *probe = curl_easy_init();
    char *value = nullptr;
    curl_easy_getinfo(probe, item, &value);
    const QString text = value ? QString::fromLocal8Bit(value) : QString();
    curl_easy_cleanup(probe);
    return text;
}

void initialiseOnce()
{
    // A function-local static runs curl_global_init exactly once, whichever client is made first;
    // its result is not checked further.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
}

// The reason in the user's words for the failures that people meet, then libcurl's own.
QString failureReason(CURLcode code, const char *detail)
{
    QString words;
    switch (code) {
    case CURLE_COULDNT_CONNECT: words = QStringLiteral("连接被拒绝"); break;
    case CURLE_COULDNT_RESOLVE_HOST: words = QStringLiteral("找不到主机"); break;
    case CURLE_COULDNT_RESOLVE_PROXY: words = QStringLiteral("找不到代理服务器"); break;
    case CURLE_GOT_NOTHING: words = QStringLiteral("对方没有回答就断开了连接"); break;
    case CURLE_PARTIAL_FILE: words = QStringLiteral("回答没有收完整就断开了"); break;
    case CURLE_SSL_CONNECT_ERROR: words = QStringLiteral("加密连接没有建立起来"); break;
    case CURLE_UNSUPPORTED_PROTOCOL: words = QStringLiteral("只能用 http 或 https"); break;
    default: words = QStringLiteral("网络错误"); break;
    }
    // libcurl leaves the error buffer empty for some failures, and then its generic text for the
    // code is used instead.
    const QString said = QString::fromUtf8(*detail ? detail : curl_easy_strerror(code));
    return words + QStringLiteral("，") + said;
}

bool isCertificateFault(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE
           || code == CURLE_SSL_ISSUER_ERROR || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

} // namespace

// One request on its way, with what came back of it so far.
struct HttpClient::Transfer {
    // The easy handle belongs to this struct; the destructor frees it together with the header
    // list.
    CURL *easy = curl_easy_init();
    curl_slist *headers = nullptr;
    Limits limits;
    QByteArray requestBody;
    HttpReply reply;
    qsizetype headBytes = 0;
    QString tooLarge;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer()
    {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t headerLine(char *data, size_t size, size_t count, void *self)
    {
        auto *transfer = static_cast<Transfer *>(self);
        const size_t length = size * count;
        transfer->headBytes += qsizetype(length);
        // Returning fewer bytes than were given makes libcurl abort the transfer with a write
        // error; tooLarge records the real reason for finishIfDone.
        if (transfer->headBytes > transfer->limits.head) {
            transfer->tooLarge = QStringLiteral("回答的头部超过了 %1 KiB").arg(transfer->limits.head / 1024);
            return 0;
        }
        const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
        // Each status line starts a head anew: an interim answer's lines are not the answer's.
        if (line.startsWith("HTTP/")) {
            transfer->reply.headers.clear();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            transfer->reply.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        return length;
    }

    static size_t bodyPart(char *data, size_t size, size_t count, void *self)
    {
        auto *transfer = static_cast<Transfer *>(self);
        const size_t length = size * count;
        QByteArray &body = transfer->reply.body;
        // The body is cut at exactly the limit before aborting: with a 65536 limit, 65000 bytes
        // held and a 1000-byte chunk, room is 536, so 536 bytes are appended and 0 is returned.
        const qsizetype room = transfer->limits.body - body.size();
        body.append(data, std::min(qsizetype(length), room));
        if (qsizetype(length) > room) {
            transfer->tooLarge = QStringLiteral("回答超过了 %1 KiB").arg(transfer->limits.body / 1024);
            return 0;
        }
        return length;
    }
};

// libcurl's calls into the event loop's watch of its sockets and its timer.
struct CurlCallbacks {
    // `client` is the HttpClient that the constructor registered as CURLMOPT_SOCKETDATA.
    static int socket(CURL *, curl_socket_t socket, int what, void *client, void *)
    {
        static_cast<HttpClient *>(client)->watch(socket, what);
        return 0;
    }
    static int timer(CURLM *, long milliseconds, void *client)
    {
        auto *self = static_cast<HttpClient *>(client);
        // A negative value is libcurl asking for the timer to be removed; any other value re-arms
        // the single-shot timer, clamped to what QTimer's int can hold.
        if (milliseconds < 0)
            self->m_curlTimer.stop();
        else
            self->m_curlTimer.start(int(std::min(milliseconds, long(INT_MAX))));
        return 0;
    }
};

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
{
    initialiseOnce();
    CURLM *multi = curl_multi_init();
    m_multi = multi;
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlCallbacks::socket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CurlCallbacks::timer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    m_curlTimer.setSingleShot(true);
    // Timer expiry is passed to libcurl as CURL_SOCKET_TIMEOUT, so it can run its own timeouts,
    // the overall deadline among them.
    connect(&m_curlTimer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

HttpClient::~HttpClient()
{
    // The easy handle leaves the multi handle before Transfer's destructor frees it, and the multi
    // handle is cleaned up last.
    if (m_transfer)
        curl_multi_remove_handle(static_cast<CURLM *>(m_multi), m_transfer->easy);
    m_transfer.reset();
    curl_multi_cleanup(static_cast<CURLM *>(m_multi));
}

void HttpClient::send(const HttpRequest &request, std::chrono::steady_clock::time_point deadline, Done done)
{
    // A pending callback marks a busy client; the new request is dropped and its `done` is never
    // called.
    if (m_done)
        return;
    m_done = std::move(done);
    m_transfer = std::make_unique<Transfer>();
    Transfer &transfer = *m_transfer;
    transfer.limits = m_limits;
    CURL *easy = transfer.easy;

    // libcurl copies string options, so temporaries such as the encoded URL and the user agent
    // need not outlive this call.
    curl_easy_setopt(easy, CURLOPT_URL, request.url.toEncoded().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // No redirect is followed; the caller sees the 3xx status and the Location header itself.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent().constData());
    if (request.method != "GET" || !request.body.isEmpty()) {
        // POSTFIELDS is not copied by libcurl, so the body is kept in the Transfer for as long as
        // the request lives.
        transfer.requestBody = request.body;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer.requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.requestBody.constData());
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    // No "Expect: 100-continue" wait before a small body.
    transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    for (const HttpHeader &header : request.headers)
        transfer.headers = curl_slist_append(transfer.headers, (header.first + ": " + header.second).constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

    // A deadline already past still gives 1 ms, because a timeout of 0 would mean no timeout to
    // libcurl.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, left.count())));
    // A lookup that hangs past the deadline is left behind, not waited for.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy string makes libcurl ignore the proxy environment variables for this handle.
    if (m_route == Route::Direct)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");

    // Extra authorities replace libcurl's file of the system's, so that file goes with them;
    // its folder stays in use either way.
    // Where libcurl keeps them is fixed when it is built: asked once.
    static const QString systemFile = curlDefault(CURLINFO_CAINFO);
    static const QString systemFolder = curlDefault(CURLINFO_CAPATH);
    // Trusted PEM supplied by tests comes first, followed by whatever the environment names.
    const QByteArray extra = m_alsoTrusted + authoritiesNamedByEnvironment(systemFile, systemFolder);
    if (!extra.isEmpty()) {
        QFile system(systemFile);
        // The system file is read back in because the blob replaces it; an unreadable system file
        // leaves only the extra authorities.
        QByteArray pem = system.open(QIODevice::ReadOnly) ? system.readAll() + '\n' : QByteArray();
        pem += extra;
        // With CURL_BLOB_COPY libcurl keeps its own copy, so `pem` may go out of scope when this
        // block ends.
        curl_blob blob{pem.data(), size_t(pem.size()), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }

    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::headerLine);
    // The Transfer lives on the heap behind m_transfer, so the pointer given to the callbacks
    // stays valid until finish or the destructor removes the handle.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::bodyPart);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_multi_add_handle(static_cast<CURLM *>(m_multi), easy);
}

void HttpClient::watch(int socket, int what)
{
    // Keeps one notifier per socket and direction: one is created when libcurl wants that
    // direction and removed when it stops wanting it.
    const auto follow = [this, socket](auto &notifiers, bool wanted, QSocketNotifier::Type type, int event) {
        const auto found = notifiers.find(socket);
        if (wanted && found == notifiers.end()) {
            auto notifier = std::make_unique<QSocketNotifier>(socket, type);
            connect(notifier.get(), &QSocketNotifier::activated, this, [this, socket, event] { act(socket, event); });
            notifiers.emplace(socket, std::move(notifier));
        } else if (!wanted && found != notifiers.end()) {
            // Its own signal may be running: it goes once that is over.
            found->second->setEnabled(false);
            // Ownership leaves the map by release and passes to deleteLater, so the map entry can
            // be erased now while the object survives until its signal returns.
            found->second.release()->deleteLater();
            notifiers.erase(found);
        }
    };
    // CURL_POLL_REMOVE switches off both directions; otherwise the IN and OUT bits decide each one
    // independently.
    const bool remove = what == CURL_POLL_REMOVE;
    follow(m_readers, !remove && (what & CURL_POLL_IN), QSocketNotifier::Read, CURL_CSELECT_IN);
    follow(m_writers, !remove && (what & CURL_POLL_OUT), QSocketNotifier::Write, CURL_CSELECT_OUT);
}

void HttpClient::act(int socket, int events)
{
    int running = 0;
    // The running count is not used; completion is learned only from the messages that
    // finishIfDone reads.
    curl_multi_socket_action(static_cast<CURLM *>(m_multi), socket, events, &running);
    finishIfDone();
}

void HttpClient::finishIfDone()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(static_cast<CURLM *>(m_multi), &left)) {
        // Only the completion of the current transfer is handled; anything else in the queue is
        // skipped.
        if (message->msg != CURLMSG_DONE || !m_transfer || message->easy_handle != m_transfer->easy)
            continue;
        Transfer &transfer = *m_transfer;
        const CURLcode code = message->data.result;
        HttpReply reply = std::move(transfer.reply);
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        reply.status = int(status);
        long requestBytes = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_REQUEST_SIZE, &requestBytes);
        // Any request bytes sent mean the server may already have acted on the request, even when
        // the reply then failed.
        reply.mayHaveArrived = requestBytes > 0;
        if (code == CURLE_OK) {
            reply.outcome = HttpReply::Outcome::Answered;
        } else if (!transfer.tooLarge.isEmpty()) {
            reply.outcome = HttpReply::Outcome::TooLarge;
            reply.detail = transfer.tooLarge;
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            reply.outcome = HttpReply::Outcome::TimedOut;
        } else if (isCertificateFault(code)) {
            reply.outcome = HttpReply::Outcome::Certificate;
            reply.detail = QString::fromUtf8(*transfer.error ? transfer.error : curl_easy_strerror(code));
        } else {
            reply.outcome = HttpReply::Outcome::Failed;
            reply.detail = failureReason(code, transfer.error);
        }
        finish(std::move(reply));
        return;
    }
}

void HttpClient::finish(HttpReply reply)
{
    curl_multi_remove_handle(static_cast<CURLM *>(m_multi), m_transfer->easy);
    // The Transfer is freed here, before the callback runs, so a new send from inside `done` finds
    // the client idle once m_done has been cleared.
    m_transfer.reset();
    // Always later from the event loop, also when the answer was already at hand.
    QTimer::singleShot(0, this, [this, reply = std::move(reply), done = std::exchange(m_done, nullptr)] { done(reply); });
}

} // namespace ipupdate
