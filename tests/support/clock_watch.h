#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/virtual_machine.h"

namespace veka::testing {

// What a screen's running clock (hh:mm:ss at a row and column) showed over a run on the virtual
// machine: each second it showed, from the first poll or wait that found it on the screen.
class ClockWatch {
 public:
  struct Shown {
    std::string time;
    double first_tick;
  };

  // Starts the virtual day at 10:00:00 and the given microseconds, and watches from now on.
  ClockWatch(VirtualMachine& vm, int row, int column, int start_microsecond);
  ~ClockWatch() { vm_.ObserveWaits(nullptr); }
  ClockWatch(const ClockWatch&) = delete;
  ClockWatch& operator=(const ClockWatch&) = delete;

  const std::vector<Shown>& shown() const { return shown_; }
  // Every second from the first shown to the last once, in order, each seen within `most_late`
  // seconds of its start; and at least `seconds` of them.
  ::testing::AssertionResult EverySecondOnceAndOnTime(int seconds, double most_late) const;

 private:
  // When the shown second began, in virtual ticks.
  double StartTick(const std::string& time) const;

  VirtualMachine& vm_;
  int start_microsecond_;
  std::vector<Shown> shown_;
};

}  // namespace veka::testing
