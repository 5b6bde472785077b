#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "core/machine.h"

namespace veka {

// A file's bytes held in memory, read in order: what the browser's files and the virtual
// machine's are.
class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  int Next() override {
    const int c = Peek();
    if (c >= 0) ++position_;
    return c;
  }
  int Peek() override {
    return position_ < bytes_.size() ? static_cast<unsigned char>(bytes_[position_]) : -1;
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace veka
