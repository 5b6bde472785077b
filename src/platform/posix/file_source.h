#pragma once

#include <memory>
#include <string>

#include "core/machine.h"

namespace veka {

// Opens a regular file for reading, buffered; nullptr with a plain-words reason for a missing
// file, a folder, a file the user may not read, or anything that is not a regular file (a pipe,
// a device, a socket). Never blocks and never writes.
std::unique_ptr<ByteSource> OpenFileForReading(const std::string& name, std::string& why_not);

}  // namespace veka
