#pragma once

#include <chrono>
#include <functional>

namespace common::testing {

// For what must not happen, which gives a test no event to wait for: processes events for
// `period` and tells whether `condition` held all along. It stops as soon as the condition
// fails, so a fault shows at once. What must happen is waited for with QTRY_VERIFY instead.
[[nodiscard]] bool holdsFor(std::chrono::milliseconds period, const std::function<bool()> &condition);

} // namespace common::testing
