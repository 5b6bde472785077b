#pragma once

#include <chrono>
#include <functional>

namespace veka {

// Called by every blocking wait of the sound output at least once per slice; it ends the wait by
// throwing (the program passes the check that throws Interrupted once a termination signal came).
using WaitCheck = std::function<void()>;

// How long a blocking wait sleeps at most before it looks at its check again.
inline constexpr std::chrono::milliseconds kWaitSlice{10};

}  // namespace veka
