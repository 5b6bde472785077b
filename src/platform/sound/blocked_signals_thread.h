#pragma once

#include <functional>
#include <thread>

namespace veka {

// A thread that no signal can reach from its first instruction on: it is created while the
// calling thread blocks every signal, so it inherits that mask, and the caller's own mask is put
// back before this returns. Threads it starts in turn (a sound library's audio thread) inherit
// the mask too, so signals always go to the program's thread, where they end its waits.
std::thread StartWithSignalsBlocked(std::function<void()> body);

}  // namespace veka
