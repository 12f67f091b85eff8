/*
 * Carries one update through its steps. The settings read fixes the provider choice and, where
 * IPv6 is sent, the global address. Discovery and the optional check page fill in the IPv4
 * address. startProvider makes or keeps the provider kind and arms the single-shot clock, and send
 * or sendOnceReady hands the kind a Sending with a deadline. The kind's submitted and answered
 * signals come back through kindSubmitted and finish, where m_answerOwed lets at most one answered
 * out per send, whichever of the answer, an unwatched fault or the time-out comes first.
 */
#include "ipupdate/update/updaterun.h"

#include "ipupdate/network/addresscheck.h"
#include "ipupdate/network/addresschoice.h"
#include "ipupdate/network/netlinkaddresses.h"
#include "ipupdate/network/socketstartup.h"
#include "ipupdate/provider/nicupdate/nicanswer.h"
#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/providerorigin.h"

#include <utility>

namespace ipupdate {
namespace {

// A request of the update protocol waits this long for its answer when nobody set a time.
constexpr std::chrono::seconds requestWait{60};

// Times in the held-back lines, in local time to the minute.
QString timeShown(const QDateTime &time)
{
    // A time held in UTC is converted first, so the user reads their own clock.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

UpdateRun::UpdateRun(QObject *parent, KindMaker makeKind)
    : QObject(parent),
      m_makeKind(std::move(makeKind))
{
    // One time-out per start of the provider; startProvider restarts it each time.
    m_clock.setSingleShot(true);
    // The clock is only started in startProvider while m_timeout holds a value, so the dereference
    // has one when this fires; finish drops the time-out if the answer came first.
    connect(&m_clock, &QTimer::timeout, this, [this] { finish({false, noAnswerInTime(int(m_timeout->count()))}); });
}

UpdateRun::~UpdateRun() = default;

const AccountSettings &UpdateRun::readSettings(const QString &file, const QUrl &builtIn)
{
    m_settings = AccountSettings::read(file);
    m_choice = chooseProvider(m_settings, builtIn);
    m_address.family = m_choice.family;
    // A read of the kernel's list, no network: done with every read of the settings that ask
    // for the address, so that a send never goes without it.
    m_address.global6 = m_choice.family == AddressFamily::Ipv4 ? ChosenIpv6() : findGlobalIpv6Address();
    // A reference to the member: it stays valid, with new contents, across the next readSettings.
    return m_settings;
}

QString UpdateRun::startSockets(SocketLayer &layer)
{
    return SocketsInitialize(layer);
}

DiscoveredAddress UpdateRun::discoverAddress(SocketLayer &layer)
{
    // Only the dotted form is kept in the run; the discovery's failure stays in the returned value
    // for the caller to show.
    DiscoveredAddress found = findLocalAddress(layer);
    m_address.local = found.dotted;
    return found;
}

bool UpdateRun::checkAddress()
{
    const QString &url = m_settings.addressUrl;
    // No check page or an IPv6-only choice: false tells the caller that no addressChecked will
    // follow.
    if (url.isEmpty() || m_choice.family == AddressFamily::Ipv6)
        return false;
    // Set before either path, so a presenter waiting on checking holds its confirm until
    // addressFound clears it.
    m_address.checking = true;
    // The settings name the check page, so the run says which of their values is no address.
    if (!isCheckPageAddress(QUrl(url, QUrl::StrictMode))) {
        const QString failure =
            QStringLiteral("查询公网地址没有成功：%1 的值 %2 不是 http 或 https 的网址。").arg(addressUrlKey, url);
        // Queued through the event loop rather than called here, so addressChecked comes only
        // after checkAddress has returned, as on the page's path.
        QTimer::singleShot(0, this, [this, failure] { addressFound({{}, failure}); });
        return true;
    }
    // Parented to the run; the QPointer member turns null if the check goes before addressFound
    // deletes it.
    m_addressCheck = new AddressCheck(this);
    m_addressCheck->start(url, [this](const CheckedAddress &checked) { addressFound(checked); });
    return true;
}

void UpdateRun::addressFound(const CheckedAddress &checked)
{
    // Its answer is all it had to give.
    if (m_addressCheck)
        std::exchange(m_addressCheck, nullptr)->deleteLater();
    m_address.checking = false;
    // Address and failure are replaced together; on the failure path the address is empty.
    m_address.checked = checked.address;
    m_address.checkFailure = checked.failure;
    emit addressChecked();
}

NothingToSend UpdateRun::nothingToSend() const
{
    // The true second value marks cannotStart: without an IPv4 address where one is sent, the run
    // does not begin at all.
    if (m_choice.family != AddressFamily::Ipv6 && m_address.dotted().isEmpty())
        return {QStringLiteral("没有找到本机的 IPv4 地址，无法更新。"), true};
    // Half of an update would leave the other half of the record behind.
    if (const QString missing = m_address.missing(); !missing.isEmpty())
        return {missing + QStringLiteral("这次没有提交。")};
    // An empty why converts to false, so callers test the result directly.
    return {};
}

QString UpdateRun::addressAsSent() const
{
    if (m_address.shown().isEmpty())
        return {};
    // The page's field takes one text built from both addresses sent, where the other protocols
    // take the shown address.
    if (m_choice.protocol == Protocol::Form)
        return formFieldAddress(m_address.ipv4Sent(), m_address.ipv6Sent());
    return m_address.shown();
}

QString UpdateRun::confirmTip(const QString &username, const QString &domain) const
{
    // A missing family outranks the rest: the tip then says only why the confirm will not send.
    if (const QString missing = m_address.missing(); !missing.isEmpty())
        return missing;
    if (m_address.shown().isEmpty())
        return {};
    const bool form = m_choice.protocol == Protocol::Form;
    // The form names only the address; the other protocols also name the host they update.
    QString tip = form ? QStringLiteral("按“确定”提交地址 %1").arg(m_address.shown())
                       : QStringLiteral("按“确定”把 %1 更新为地址 %2").arg(hostname(username, domain), m_address.shown());
    const QString ipv4 = m_address.ipv4Sent();
    // Only the IPv4 address is judged public; when an IPv6 address goes beside it, the tip names
    // which one is local.
    if (!ipv4.isEmpty() && !isPublicAddress(ipv4)) {
        tip += m_address.ipv6Sent().isEmpty() ? QStringLiteral("（本地地址，互联网上访问不到）")
                                              : QStringLiteral("（其中 %1 是本地地址，互联网上访问不到）").arg(ipv4);
    }
    if (!m_address.ipv6Sent().isEmpty() && m_address.global6.temporary)
        tip += QStringLiteral("（%1 是临时地址，过一段时间就会变）").arg(m_address.ipv6Sent());
    const QString address = m_choice.provider.address.toString(QUrl::FullyEncoded);
    if (m_choice.protocol == Protocol::NicUpdate)
        tip += QStringLiteral("，发送到更新地址 %1").arg(address);
    else if (m_choice.protocol == Protocol::DnsHost)
        tip += QStringLiteral("，发送到 DNS 服务商的 API %1").arg(address);
    // providerOrigin follows the kind, so this warning can change once the provider's own move to
    // https is known.
    if (const QUrl origin = providerOrigin(); isClearText(origin)) {
        tip += QStringLiteral("\n密码会以明文发送到 %1：这是 http 地址，密码没有加密。")
                   .arg(origin.toString(QUrl::FullyEncoded));
    }
    return tip;
}

bool UpdateRun::startProvider()
{
    // A refused choice starts nothing and leaves any earlier kind as it was.
    if (!m_choice.accepted())
        return false;
    // The page, and with it the engine, stays for as long as the form is the protocol; any other
    // kind is made anew for the settings of the moment.
    const bool keepPage = m_kind && m_kindProtocol == Protocol::Form && m_choice.protocol == Protocol::Form;
    if (m_kind && !keepPage)
        std::exchange(m_kind, nullptr)->deleteLater();
    if (!m_kind) {
        // Signals are connected once per kind made; a kept page keeps the connections it already
        // has.
        m_kind = m_makeKind(m_choice, this);
        m_kindProtocol = m_choice.protocol;
        connect(m_kind, &ProviderKind::readied, this, &UpdateRun::providerReadied);
        connect(m_kind, &ProviderKind::submitted, this, &UpdateRun::kindSubmitted);
        connect(m_kind, &ProviderKind::answered, this, &UpdateRun::finish);
    }
    // Restarted on every start of the provider, so an unwatched run's time covers the page's load
    // as well as the answer; deadline() counts from here too.
    m_started = std::chrono::steady_clock::now();
    if (m_timeout)
        m_clock.start(*m_timeout);
    // Called for a kept page as well, so its page loads again.
    m_kind->prepare(m_choice.provider);
    return true;
}

bool UpdateRun::providerReady() const
{
    return m_kind && m_kind->ready();
}

QUrl UpdateRun::providerOrigin() const
{
    return m_kind ? m_kind->origin() : QUrl();
}

QString UpdateRun::hostname(const QString &username, const QString &domain) const
{
    return hostnameToUpdate(m_choice.hostname, username, domain);
}

Sending UpdateRun::sending(const QString &username, const QString &domain, const QString &password) const
{
    return {username, domain, password, m_address.ipv4Sent(), m_address.ipv6Sent(), hostname(username, domain)};
}

Submission UpdateRun::submission(const Sending &sending) const
{
    // An unset protocol is recorded as formProtocol, trimmed, so spacing in the settings file does
    // not make a submission that compares as new.
    Submission submission{sending, m_settings.protocol.value_or(formProtocol).trimmed(),
                          m_choice.provider.address.toString(QUrl::FullyEncoded)};
    // The record never keeps a password; clearing it also makes two submissions that differ only
    // in password compare equal.
    submission.sending.password.clear();
    // The form names the account and the domain, never a host name.
    if (m_choice.protocol == Protocol::Form)
        submission.sending.hostname.clear();
    return submission;
}

std::optional<HeldBack> UpdateRun::heldBack(const UpdateRecord &record, const Submission &now, const QDateTime &clock,
                                            const QDateTime &settingsSaved, bool force, int maxAgeDays) const
{
    // force skips every rule, the unchanged address included.
    if (force)
        return std::nullopt;
    // The order matters: a stop code, then the provider's retry time, then its trouble wait, then
    // an unchanged address, then the wait after failures in a row; the first that holds gives the
    // line.
    if (const QString code = record.stopReason(settingsSaved); !code.isEmpty()) {
        return HeldBack{QStringLiteral("没有提交：提供商在 %1 回答了 %2：").arg(timeShown(record.stoppedAt), code)
                        + NicAnswer{nicCodeNamed(code), 200, {}}.meaning()
                        + QStringLiteral("提供商要求改好之前不再提交：在窗口里改好设置并保存，或者加上 --force，就再试。")};
    }
    if (record.retryAt > clock) {
        return HeldBack{QStringLiteral("没有提交：提供商要求 %1 之前不要再来。加上 --force 就马上再试。")
                            .arg(timeShown(record.retryAt))};
    }
    if (const QDateTime troubleEnds = record.troubleEnds(); troubleEnds > clock) {
        return HeldBack{QStringLiteral("没有提交：提供商上次回答了 %1（它那边出了故障），要求至少等 30 分钟；%2 之前不再提交。"
                                       "加上 --force 就马上再试。")
                            .arg(record.trouble, timeShown(troubleEnds))};
    }
    const QString shown = m_address.shown();
    // Only this hold is marked nothingNeeded; every other one is a rule that stops a needed send.
    if (record.isFresh(now, clock, maxAgeDays))
        return HeldBack{QStringLiteral("地址 %1 没有变化，不必更新。").arg(shown), true};
    // waitEnds decides the length of the wait; the line gives the failure count and when the wait
    // ends.
    if (const QDateTime waitEnds = record.waitEnds(now, settingsSaved); waitEnds > clock) {
        return HeldBack{QStringLiteral("地址 %1 已经连续 %2 次没有提交成功；为了不让提供商封掉账号，%3 之前不再提交。"
                                       "在窗口里按“确定”保存过设置，或者加上 --force，就马上再试。")
                            .arg(shown)
                            .arg(record.failures)
                            .arg(timeShown(waitEnds))};
    }
    return std::nullopt;
}

Deadline UpdateRun::deadline() const
{
    // With a timeout the deadline counts from m_started, the same start as m_clock; without one,
    // each request gets requestWait from now. Example: a 90 s timeout and a provider started 30 s
    // ago leave 60 s for this send.
    return m_timeout ? m_started + *m_timeout : std::chrono::steady_clock::now() + requestWait;
}

void UpdateRun::send(const QString &username, const QString &domain, const QString &password)
{
    // Without a kind, or with nothing to send, it returns silently and owes no answer.
    if (!m_kind || nothingToSend())
        return;
    // Set before the call, so an answer that the kind emits from within send is not dropped by
    // finish.
    m_answerOwed = true;
    m_kind->send(sending(username, domain, password), deadline());
}

void UpdateRun::sendOnceReady(const QString &username, const QString &domain, const QString &password)
{
    if (!m_kind || nothingToSend())
        return;
    m_answerOwed = true;
    // Only this line sets it, and it stays set: from now on a submission's fault ends the run
    // through finish.
    m_unwatched = true;
    m_kind->sendOnceReady(sending(username, domain, password), deadline());
}

void UpdateRun::kindSubmitted(const SubmitOutcome &outcome)
{
    emit submitted(outcome);
    // A submission without fault leaves the answer to the kind's answered signal or the time-out.
    if (outcome.fault().isEmpty())
        return;
    // Nobody watches the submission of an unwatched run: its fault is the run's answer. Whoever
    // watches has the fault, and no answer will follow a send that did not go out.
    if (m_unwatched) {
        finish({false, updateFailed(outcome.fault())});
    } else {
        // A watched send with a fault owes no answer: clearing the flag and stopping the clock
        // makes finish drop any late time-out or answer.
        m_answerOwed = false;
        m_clock.stop();
    }
}

void UpdateRun::finish(const UpdateAnswer &answer)
{
    // One answer for each send: the provider's, or the time-out's, whichever comes first.
    if (!std::exchange(m_answerOwed, false))
        return;
    // Stopped so that no time-out follows an answer already given.
    m_clock.stop();
    emit answered(answer);
}

bool UpdateRun::awaitingAnswer() const
{
    return m_kind && m_kind->awaitingAnswer();
}

QStringList UpdateRun::notes() const
{
    return m_kind ? m_kind->notes() : QStringList();
}

} // namespace ipupdate
