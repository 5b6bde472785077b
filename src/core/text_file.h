#pragma once

#include <memory>
#include <string>

#include "core/machine.h"

namespace veka {

// Reads a file line by line. A line ends at CR, CR LF or a lone LF; a line longer than
// kMaxLineLength is cut there and its rest becomes the next line.
class TextFile {
 public:
  static constexpr std::size_t kMaxLineLength = 255;

  explicit TextFile(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}

  bool AtEndOfFile() { return bytes_ == nullptr || bytes_->Peek() < 0; }
  std::string ReadTextLine();
  void Close() { bytes_.reset(); }
  bool IsOpen() const { return bytes_ != nullptr; }

 private:
  std::unique_ptr<ByteSource> bytes_;
};

}  // namespace veka
