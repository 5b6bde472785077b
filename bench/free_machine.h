#pragma once

#include <memory>
#include <string>

#include "core/machine.h"

namespace veka::bench {

// A Machine that shows nothing, sounds nothing and takes no time, so a benchmark measures only the
// program's own work. Its keyboard holds the one key given to PressOnce.
class FreeMachine : public Machine {
 public:
  void PressOnce(unsigned char c) { key_ = KeyToken::Char(c); }

  void Present(const TextScreen&) override {}
  KeyToken PollKey() override {
    KeyToken key = key_;
    key_ = KeyToken();
    return key;
  }
  void WaitForInput(double) override {}
  void Tone(double, double) override {}
  void Delay(std::chrono::microseconds) override {}
  LocalDateTime Now() override { return {}; }
  Result<std::unique_ptr<ByteSource>> OpenForReading(const std::string&) override {
    return Result<std::unique_ptr<ByteSource>>::Failure("no files here");
  }
  Result<Done> BeginShiftWatch() override { return Result<Done>::Failure("no shift state here"); }
  std::uint16_t ShiftState() override { return 0; }
  void EndShiftWatch() override {}
  std::uint64_t RunSalt() override { return 0; }

 private:
  KeyToken key_;
};

}  // namespace veka::bench
