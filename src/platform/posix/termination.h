#pragma once

namespace veka {

// A signal that asks the program to end (SIGINT, SIGTERM, SIGHUP) only records itself here; every
// blocking wait of the platform (key poll, tone, delay) looks at it at least every few milliseconds
// and then throws Interrupted, so the program unwinds and gives the terminal back in good order.

// Safe to call from a signal handler.
void RequestTermination(int signal_number) noexcept;
// The signal that asked for the end, or 0.
int TerminationSignal() noexcept;
// Throws Interrupted(signal) once a termination has been requested.
void ThrowIfTerminationRequested();

}  // namespace veka
