// Linked into the sanitized program only: its leak check reads the suppressions of modules that
// are not the program's, and records whole allocation stacks so that those can be recognised
// (see lsan.supp). The program is light on allocations, so the slower unwinding costs nothing
// that matters; the unit tests, which allocate far more and load no sound modules, keep the fast
// one.

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char* __lsan_default_options() { return "suppressions=" VEKA_LSAN_SUPPRESSIONS; }
