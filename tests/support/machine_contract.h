#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/keyboard_buffer.h"
#include "core/machine.h"

namespace veka::testing {

// What every machine must do, checked against its own clock (in ticks) with the tolerance its
// timing allows: the virtual machine's is exact, a real one's is a few milliseconds. Runs against
// the virtual machine in the unit tests, the terminal machine on a pseudo-terminal in the
// end-to-end suite and the web machine in the browser suite.
//
// Keys are written as text: '!' is F1, '#' the Insert key, anything else that character.
struct ContractSubject {
  Machine& machine;
  std::function<double()> now_ticks;
  double tolerance_ticks;
  // Makes the keys reach the machine `after_ticks` from now, as a user's keyboard sends them
  // (all at once; pasted: as one paste). Returns at once; the keys come while the program goes
  // on. The machine has not read them yet when this returns, but will have at its next poll
  // after `after_ticks` and a short moment.
  std::function<void(const std::string& keys, bool pasted, double after_ticks)> send_keys;
  // Where the cut of ExpectACutLandsOnTheTimeline was heard, in ticks after its tone began, for
  // a machine that can tell (a tone log, a recording); empty where it cannot.
  std::function<double()> heard_cut_after;
  // When the last tone began to be heard, on now_ticks's clock, for a machine that can tell;
  // empty where it cannot.
  std::function<double()> heard_last_tone_at;
  // Rules this machine does not keep yet, each with the reason. The suite names them in its
  // output and checks the rest; a rule named here but kept is reported too, so the list stays true.
  std::map<std::string, std::string> known_gaps;
};

inline KeyToken ContractKey(char c) {
  if (c == '!') return KeyToken::FunctionKey(1);
  if (c == '#') return KeyToken::Extended(kInsertKey);
  return KeyToken::Char(static_cast<unsigned char>(c));
}

inline char ContractName(const KeyToken& key) {
  if (key.IsF1()) return '!';
  if (key == KeyToken::Extended(kInsertKey)) return '#';
  return static_cast<char>(key.First());
}

// Every key waiting now, as text.
inline std::string ReadEveryKey(const ContractSubject& s) {
  std::string read;
  for (KeyToken key = s.machine.PollKey(); !key.empty(); key = s.machine.PollKey()) read += ContractName(key);
  return read;
}

// Sends keys and lets the moment pass after which the machine has them to read, without reading.
inline void SendAndSettle(const ContractSubject& s, const std::string& keys, bool pasted) {
  s.send_keys(keys, pasted, 0);
  s.machine.Delay(std::chrono::milliseconds(30));
}

// Delays for about `ticks` (whole microseconds) and gives the exact time asked for, in ticks.
inline double DelayTicks(const ContractSubject& s, double ticks) {
  const auto duration = std::chrono::microseconds(static_cast<long long>(ticks / kTicksPerSecond * 1e6));
  s.machine.Delay(duration);
  return static_cast<double>(duration.count()) * 1e-6 * kTicksPerSecond;
}

inline std::string Letters(int n) {
  std::string letters;
  for (int i = 0; i < n; ++i) letters += static_cast<char>('a' + i % 26);
  return letters;
}

// Runs a rule's check, or names it as a known gap of this machine and checks that it still is one.
inline void CheckRule(const ContractSubject& s, const std::string& rule, const std::function<void()>& check) {
  SCOPED_TRACE(rule);
  const auto gap = s.known_gaps.find(rule);
  if (gap == s.known_gaps.end()) {
    check();
    return;
  }
  std::printf("machine contract: known gap of this machine: %s (%s)\n", rule.c_str(), gap->second.c_str());
  ::testing::Test::RecordProperty("known gap: " + rule, gap->second);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter quiet(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    check();
  }
  EXPECT_GT(failures.size(), 0) << "the rule '" << rule << "' is kept now: take it off the known gaps";
}

inline void ExpectEmptyPollsNeverWait(const ContractSubject& s) {
  const double before = s.now_ticks();
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(s.machine.PollKey().empty());
  EXPECT_NEAR(s.now_ticks() - before, 0, s.tolerance_ticks) << "a thousand empty polls in a row";
}

inline void ExpectAToneWaitsForTheOneBefore(const ContractSubject& s) {
  const double first = (s.machine.Tone(1000, 2), s.now_ticks());
  const double second = (s.machine.Tone(kSilence, 3), s.now_ticks());
  const double third = (s.machine.Tone(600, 1), s.now_ticks());
  EXPECT_NEAR(second - first, 2, s.tolerance_ticks) << "the second request returns as the first ends";
  EXPECT_NEAR(third - second, 3, s.tolerance_ticks) << "a silence takes its time like a tone";
  s.machine.Tone(kSilence, 0);
}

inline void ExpectACutEndsTheSoundAtOnce(const ContractSubject& s) {
  // A tone from quiet returns once it is heard, which on a real machine is the output's latency
  // after it was asked for: the tone after a cut may take as long, and no longer.
  const double asked = s.now_ticks();
  s.machine.Tone(1000, 40);
  const double started = s.now_ticks();
  const double latency = started - asked;
  s.machine.Tone(kSilence, 0);
  EXPECT_NEAR(s.now_ticks() - started, 0, s.tolerance_ticks) << "a cut does not wait";
  s.machine.Tone(1000, 1);
  EXPECT_NEAR(s.now_ticks() - started, latency, s.tolerance_ticks)
      << "after a cut the next tone starts at once, as a tone from quiet does";
  s.machine.Tone(kSilence, 0);
}

// A cut lands at the start of the tone it cuts plus the program's time since, however the
// machine carries the message.
inline void ExpectACutLandsOnTheTimeline(const ContractSubject& s) {
  constexpr double kCutAfterTicks = 3;
  s.machine.Tone(kSilence, 1);
  s.machine.Tone(1000, 40);
  const double started = s.now_ticks();
  DelayTicks(s, kCutAfterTicks);
  const double cut_at = s.now_ticks() - started;
  s.machine.Tone(kSilence, 0);
  ASSERT_TRUE(s.heard_cut_after) << "this machine cannot tell where a cut was heard";
  EXPECT_NEAR(s.heard_cut_after(), cut_at, s.tolerance_ticks) << "the cut was heard off the timeline";
}

// Tone returns when its tone is heard, to within a millisecond, after a quiet spell too.
inline void ExpectAToneReturnsWhenItIsHeard(const ContractSubject& s) {
  constexpr double kMillisecondTicks = kTicksPerSecond / 1000;
  s.machine.Tone(kSilence, 0);
  s.machine.Delay(std::chrono::milliseconds(200));
  for (int i = 0; i < 3; ++i) {
    s.machine.Tone(700, 1);
    const double returned = s.now_ticks();
    ASSERT_TRUE(s.heard_last_tone_at) << "this machine cannot tell when a tone was heard";
    EXPECT_NEAR(s.heard_last_tone_at(), returned, kMillisecondTicks) << "tone " << i + 1;
  }
  s.machine.Tone(kSilence, 0);
}

inline void ExpectAWaitForInputEndsWithItsTime(const ContractSubject& s) {
  const double before = s.now_ticks();
  s.machine.WaitForInput(3);
  EXPECT_NEAR(s.now_ticks() - before, 3, s.tolerance_ticks) << "no key came, so the whole time";
}

// NaN, zero and negative waits only look; the ones too long to be a time wait for a key.
inline void ExpectWaitsOfEveryLength(const ContractSubject& s) {
  for (double no_time : {std::numeric_limits<double>::quiet_NaN(), 0.0, -5.0, -kNoTimeLimit}) {
    const double before = s.now_ticks();
    s.machine.WaitForInput(no_time);
    EXPECT_NEAR(s.now_ticks() - before, 0, s.tolerance_ticks) << "a wait of " << no_time;
  }
  for (double only_a_key : {kNoTimeLimit, 1e9, 1e300}) {
    const double before = s.now_ticks();
    s.send_keys("k", false, 2);
    s.machine.WaitForInput(only_a_key);
    EXPECT_NEAR(s.now_ticks() - before, 2, s.tolerance_ticks + 1) << "a wait of " << only_a_key;
    EXPECT_EQ(ReadEveryKey(s), "k");
  }
  const double before = s.now_ticks();
  s.send_keys("q", false, 1);
  s.machine.WaitForInput(30);
  EXPECT_NEAR(s.now_ticks() - before, 1, s.tolerance_ticks + 1) << "a key ends a timed wait early";
  EXPECT_EQ(ReadEveryKey(s), "q");
}

// Tones play on through a delay, on their timeline, and keys typed meanwhile are kept.
inline void ExpectADelayLetsTonesAndKeysGoOn(const ContractSubject& s) {
  s.machine.Tone(1000, 4);
  const double started = s.now_ticks();
  s.send_keys("d", false, 1);
  const double delayed = DelayTicks(s, 2);
  EXPECT_NEAR(s.now_ticks() - started, delayed, s.tolerance_ticks) << "the delay takes its time";
  s.machine.Tone(600, 1);
  EXPECT_NEAR(s.now_ticks() - started, 4, s.tolerance_ticks) << "the tone played on through the delay";
  s.machine.Tone(kSilence, 0);
  EXPECT_EQ(ReadEveryKey(s), "d") << "the key typed during the delay";
}

inline void ExpectKeysInTheirOrder(const ContractSubject& s) {
  SendAndSettle(s, "73!de#", false);
  EXPECT_EQ(ReadEveryKey(s), "73!de#");
  SendAndSettle(s, "#", false);  // Insert back off
  ReadEveryKey(s);
}

inline void ExpectTheKeyboardBufferRules(const ContractSubject& s) {
  SendAndSettle(s, Letters(20), false);
  EXPECT_EQ(ReadEveryKey(s), Letters(15)) << "typed while busy: fifteen kept";
  SendAndSettle(s, Letters(20), false);
  SendAndSettle(s, "!", false);
  EXPECT_EQ(ReadEveryKey(s), Letters(15) + "!") << "a typed F1 is never refused";
  s.send_keys(Letters(40), false, 0);
  s.machine.WaitForInput(10);
  s.machine.Delay(std::chrono::milliseconds(30));
  EXPECT_EQ(ReadEveryKey(s), Letters(40)) << "keys that came together while the program waited";
  s.send_keys(Letters(300), true, 0);
  s.machine.WaitForInput(10);
  s.machine.Delay(std::chrono::milliseconds(30));
  EXPECT_EQ(ReadEveryKey(s), Letters(300)) << "a paste kept whole";
  s.send_keys(Letters(300), true, 0);
  s.machine.WaitForInput(10);
  s.machine.Delay(std::chrono::milliseconds(30));
  EXPECT_EQ(ContractName(s.machine.PollKey()), 'a');
  SendAndSettle(s, "!", false);
  EXPECT_EQ(ReadEveryKey(s), "!") << "F1 typed during a paste drops the rest of it";
}

inline void ExpectInsertSwitchesItsBit(const ContractSubject& s) {
  const std::uint16_t before = s.machine.ShiftState() & kInsertBit;
  SendAndSettle(s, "#", false);
  EXPECT_EQ(s.machine.ShiftState() & kInsertBit, before ^ kInsertBit);
  EXPECT_EQ(ReadEveryKey(s), "#") << "and it is read like any key";
  SendAndSettle(s, "#", false);
  EXPECT_EQ(s.machine.ShiftState() & kInsertBit, before);
  ReadEveryKey(s);
}

// A wait for the shift state to change ends with a key or with its time, and says how long it
// took; a machine that can only look at the state returns 0 at once instead.
inline void ExpectAShiftWaitEndsWithAKeyOrItsTime(const ContractSubject& s) {
  const std::uint16_t state = s.machine.ShiftState();
  double before = s.now_ticks();
  const double waited = s.machine.WaitForShiftChange(state, 3);
  const double took = s.now_ticks() - before;
  if (waited == 0) {
    EXPECT_NEAR(took, 0, s.tolerance_ticks) << "a machine that cannot wait returns at once";
    return;
  }
  EXPECT_NEAR(waited, 3, s.tolerance_ticks) << "nothing changed, so the whole time";
  EXPECT_NEAR(took, waited, s.tolerance_ticks) << "it says how long it waited";
  s.send_keys("w", false, 1);
  before = s.now_ticks();
  const double until_key = s.machine.WaitForShiftChange(state, 30);
  EXPECT_NEAR(until_key, 1, s.tolerance_ticks + 1) << "a key ends it early";
  EXPECT_NEAR(s.now_ticks() - before, until_key, s.tolerance_ticks) << "it says how long it waited";
  EXPECT_EQ(ReadEveryKey(s), "w");
}

inline void ExpectTheMachineContract(const ContractSubject& s) {
  CheckRule(s, "empty polls never wait", [&] { ExpectEmptyPollsNeverWait(s); });
  CheckRule(s, "a tone waits for the one before", [&] { ExpectAToneWaitsForTheOneBefore(s); });
  CheckRule(s, "a cut ends the sound at once", [&] { ExpectACutEndsTheSoundAtOnce(s); });
  CheckRule(s, "a cut lands on the timeline", [&] { ExpectACutLandsOnTheTimeline(s); });
  CheckRule(s, "a tone returns when it is heard", [&] { ExpectAToneReturnsWhenItIsHeard(s); });
  CheckRule(s, "a wait for input ends with its time", [&] { ExpectAWaitForInputEndsWithItsTime(s); });
  const std::pair<const char*, void (*)(const ContractSubject&)> keyboard_rules[] = {
      {"waits of every length", ExpectWaitsOfEveryLength},
      {"a delay lets tones and keys go on", ExpectADelayLetsTonesAndKeysGoOn},
      {"keys come in their order", ExpectKeysInTheirOrder},
      {"the keyboard buffer's rules", ExpectTheKeyboardBufferRules},
      {"Insert switches its bit", ExpectInsertSwitchesItsBit},
      {"a wait for the shift state ends with a key or its time", ExpectAShiftWaitEndsWithAKeyOrItsTime},
  };
  for (const auto& [rule, check] : keyboard_rules) {
    if (s.send_keys) {
      CheckRule(s, rule, [&s, check = check] { check(s); });
      continue;
    }
    // Named, never passed over in silence.
    std::printf("machine contract: not checked on this machine: %s (no way to send it keys)\n", rule);
    ::testing::Test::RecordProperty(std::string("not checked: ") + rule, "no way to send it keys");
  }
}

}  // namespace veka::testing
