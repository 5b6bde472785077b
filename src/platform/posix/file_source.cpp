#include "platform/posix/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace veka {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

class FileBytes : public ByteSource {
 public:
  explicit FileBytes(int fd) : fd_(fd), buffer_(kBufferSize) {}
  ~FileBytes() override { ::close(fd_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  int Next() override {
    const int c = Peek();
    if (c >= 0) ++position_;
    return c;
  }

  int Peek() override {
    if (position_ == filled_ && !Refill()) return -1;
    return static_cast<unsigned char>(buffer_[position_]);
  }

 private:
  // A read error ends the file, like its end.
  bool Refill() {
    if (ended_) return false;
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ended_ = true;
        return false;
      }
      position_ = 0;
      filled_ = static_cast<std::size_t>(got);
      return true;
    }
  }

  int fd_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

std::string ReasonForError(int error) {
  switch (error) {
    case ENOENT: return "there is no file of that name";
    case ENOTDIR: return "a part of that path is not a folder";
    case EACCES:
    case EPERM: return "you have no permission to read that file";
    case ENAMETOOLONG: return "that name is too long";
    case ELOOP: return "that name leads round in a circle of links";
    default: return std::string("it cannot be opened: ") + std::strerror(error);
  }
}

// Only a regular file is read; a FIFO or a device could block or never end.
std::string ReasonForType(mode_t mode) {
  if (S_ISDIR(mode)) return "that is a folder, not a file";
  if (S_ISREG(mode)) return "";
  return "that is not a plain file (it is a device, a pipe or a socket)";
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileForReading(const std::string& name, std::string& why_not) {
  if (name.empty()) {
    why_not = "no file name was given";
    return nullptr;
  }
  // Looking first means a FIFO or a device is never opened at all.
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    why_not = ReasonForError(errno);
    return nullptr;
  }
  if (why_not = ReasonForType(info.st_mode); !why_not.empty()) return nullptr;
  // Non-blocking as well, in case the name was swapped for something else in between.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why_not = ReasonForError(errno);
    return nullptr;
  }
  if (::fstat(fd, &info) != 0 || !(why_not = ReasonForType(info.st_mode)).empty()) {
    if (why_not.empty()) why_not = ReasonForError(errno);
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  why_not.clear();
  return std::make_unique<FileBytes>(fd);
}

}  // namespace veka
