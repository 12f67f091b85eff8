#pragma once

#include "common/faults.h"

#include <QString>

namespace ipupdate {

// What became of one send: it went out, or why it did not, in the user's words. The page's fill
// may fail on the page; the update protocol's request always goes out.
class SubmitOutcome {
public:
    static SubmitOutcome submitted() { return {}; }
    static SubmitOutcome faulted(QString why)
    {
        SubmitOutcome outcome;
        outcome.m_fault = std::move(why);
        return outcome;
    }

    // Why the send did not go out; empty when it did.
    const QString &fault() const { return m_fault; }

private:
    QString m_fault;
};

// A send that did not go out, raised by the window's confirm to its one dispatch point: the text
// is the message for the user, in UTF-8.
class PageFault : public common::Fault {
public:
    using common::Fault::Fault;
};

} // namespace ipupdate
