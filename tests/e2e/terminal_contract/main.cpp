// The machine contract, as the virtual machine keeps it in the unit tests, kept by the terminal
// machine: on a pseudo-terminal of its own, with the sound server the end-to-end suite starts.
// Keys are written to the terminal's other end as a terminal sends them; what the program draws
// is read from there and thrown away. The report goes to the standard output this program was
// started with, which the terminal takes over.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/tone_rules.h"
#include "platform/terminal/terminal_machine.h"
#include "support/machine_contract.h"

namespace {

using Clock = std::chrono::steady_clock;

// A request returns within a millisecond of its tone being heard, but for a tone that starts the
// stream: it returns once the stream's own account of its latency has settled, up to a device
// period (11 ms on this server) after it is heard. A tone after a cut is heard behind the samples
// the running stream holds (some 25 ms), where one from quiet is heard at once, and a loaded
// machine wakes this program a few milliseconds late: 0.4 ticks (22 ms) holds each of them.
constexpr double kToleranceTicks = 0.4;
constexpr unsigned short kRows = 25;
constexpr unsigned short kColumns = 80;

// The pseudo-terminal that stands in for the user's: its far end takes keys and gives output.
class PseudoTerminal {
 public:
  bool Open() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return false;
    winsize size{kRows, kColumns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    report_ = ::fdopen(::dup(STDOUT_FILENO), "w");
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::close(slave);
    reader_ = std::thread([this] { ThrowAwayOutput(); });
    return report_ != nullptr;
  }

  ~PseudoTerminal() {
    for (std::thread& writer : writers_) writer.join();
    done_ = true;
    if (reader_.joinable()) reader_.join();
  }

  FILE* report() const { return report_; }

  // The bytes a terminal sends for these keys, after the time given.
  void Send(const std::string& keys, bool pasted, double after_ticks) {
    std::string bytes = pasted ? "\x1b[200~" : "";
    for (char c : keys) {
      if (c == '!') {
        bytes += "\x1bOP";
      } else if (c == '#') {
        bytes += "\x1b[2~";
      } else {
        bytes += c;
      }
    }
    if (pasted) bytes += "\x1b[201~";
    const auto after = std::chrono::duration<double>(after_ticks / veka::kTicksPerSecond);
    writers_.emplace_back([this, bytes, after] {
      std::this_thread::sleep_for(after);
      for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
      }
    });
  }

 private:
  void ThrowAwayOutput() {
    char buffer[4096];
    while (!done_) {
      pollfd output{master_, POLLIN, 0};
      if (::poll(&output, 1, 20) > 0 && ::read(master_, buffer, sizeof buffer) <= 0) return;
    }
  }

  int master_ = -1;
  FILE* report_ = nullptr;
  std::thread reader_;
  std::vector<std::thread> writers_;
  std::atomic<bool> done_{false};
};

PseudoTerminal* terminal = nullptr;

double NowTicks() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count() * veka::kTicksPerSecond;
}

TEST(TerminalMachineContract, TheTerminalMachineKeepsIt) {
  std::string why_not;
  std::unique_ptr<veka::TerminalMachine> machine = veka::TerminalMachine::Open(why_not);
  ASSERT_NE(machine, nullptr) << why_not;
  veka::testing::ContractSubject subject{*machine, NowTicks, kToleranceTicks, {}, {}, {}, {}};
  subject.send_keys = [](const std::string& keys, bool pasted, double after_ticks) {
    terminal->Send(keys, pasted, after_ticks);
  };
  // What this program cannot hear: it records nothing of what the sound server played. The
  // end-to-end suite measures both in the null sink's recording (the keyer's checks with the pause
  // at 0), and the feed's timing tests against a device of known latency.
  subject.known_gaps["a cut lands on the timeline"] =
      "no recording here; the keyer's end-to-end checks measure cuts in the sink's recording";
  subject.known_gaps["a tone returns when it is heard"] =
      "no recording here; the feed's timing tests check it against a device of known latency";
  veka::testing::ExpectTheMachineContract(subject);
}

// Writes the outcome where it can be read: the terminal has the standard output.
class Report : public ::testing::EmptyTestEventListener {
 public:
  explicit Report(FILE* out) : out_(out) {}
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.failed()) std::fprintf(out_, "%s:%d: %s\n", result.file_name(), result.line_number(), result.message());
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    for (int i = 0; i < info.result()->test_property_count(); ++i) {
      const ::testing::TestProperty& property = info.result()->GetTestProperty(i);
      std::fprintf(out_, "%s: %s\n", property.key(), property.value());
    }
    std::fprintf(out_, "%s %s.%s\n", info.result()->Passed() ? "ok  " : "FAIL", info.test_suite_name(), info.name());
    std::fflush(out_);
  }

 private:
  FILE* out_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::getenv("TERM") == nullptr) ::setenv("TERM", "xterm-256color", 1);
  PseudoTerminal pty;
  if (!pty.Open()) {
    std::perror("the pseudo-terminal");
    return 1;
  }
  terminal = &pty;
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new Report(pty.report()));
  return RUN_ALL_TESTS();
}
