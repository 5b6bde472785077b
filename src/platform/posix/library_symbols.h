#pragma once

#include <dlfcn.h>

namespace veka {

// Finds a function of a library loaded at run time by name, typed as its declaration says.
template <typename F>
bool FindSymbol(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

}  // namespace veka
