/*
 * Polls the condition every 10 ms while processing events, returning false at its first failure
 * and true once the period ends with it still holding.
 */
#include "waits.h"

#include <QDeadlineTimer>
#include <QTest>

namespace common::testing {

bool holdsFor(std::chrono::milliseconds period, const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(period);
    while (condition()) {
        if (deadline.hasExpired())
            return true;
        QTest::qWait(10);
    }
    return false;
}

} // namespace common::testing
