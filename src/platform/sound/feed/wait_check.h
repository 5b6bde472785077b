#pragma once

#include <chrono>
#include <functional>

namespace veka {

// Called by every blocking wait of the sound output each time it wakes; it ends the wait by
// throwing (the program passes the check that throws Interrupted once a termination signal came).
// A signal wakes such a wait at once (the waits end early on EINTR), so the waits themselves
// sleep until what is due: the end of a tone, the moment a tone is heard.
using WaitCheck = std::function<void()>;

// The longest a wait sleeps without looking at its check, for a signal that came just before
// the wait began.
inline constexpr std::chrono::milliseconds kLongestUncheckedWait{100};

}  // namespace veka
