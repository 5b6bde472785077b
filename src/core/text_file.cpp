#include "core/text_file.h"

namespace veka {

namespace {
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
}  // namespace

std::string TextFile::ReadTextLine() {
  std::string line;
  if (bytes_ == nullptr) return line;
  while (line.size() < kMaxLineLength) {
    const int c = bytes_->Next();
    if (c < 0) return line;
    if (c == kLineFeed) return line;
    if (c == kCarriageReturn) {
      if (bytes_->Peek() == kLineFeed) bytes_->Next();
      return line;
    }
    line.push_back(static_cast<char>(c));
  }
  // A line of exactly the longest length still owns its line end; it must not turn into an
  // empty line of its own.
  const int next = bytes_->Peek();
  if (next == kLineFeed) {
    bytes_->Next();
  } else if (next == kCarriageReturn) {
    bytes_->Next();
    if (bytes_->Peek() == kLineFeed) bytes_->Next();
  }
  return line;
}

}  // namespace veka
