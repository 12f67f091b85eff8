#include "ipupdate/command/stopsignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ipupdate {
namespace {

// The pipe's end that the handler writes to; a signal handler can reach nothing else.
volatile std::sig_atomic_t signalWrite = -1;

void onSignal(int)
{
    const char byte = 1;
    // A full pipe already holds the request.
    [[maybe_unused]] const ssize_t written = ::write(signalWrite, &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = Fd(ends[0]);
    signalWrite = ends[1];
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(m_read.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::stopRequested);
}

StopSignals::~StopSignals()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    if (signalWrite >= 0)
        ::close(signalWrite);
    signalWrite = -1;
}

} // namespace ipupdate
