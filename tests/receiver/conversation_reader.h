/*
 * Reads the sent text of a whole conversation piece by piece and records what it showed, so that
 * tests can look at the record instead of the text. ReadContest and ReadStandard each take a CQ
 * first, then loop to the end of the text, where a following "CQ " means another CQ and anything
 * else must be an answer. The ScriptReader holds the place in the text, while the seen record
 * carries the caller's call from the first CQ into the later pieces. Text that does not fit adds a
 * test failure and makes the readers return false.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/app.h"
#include "receiver/stations.h"
#include "receiver_test_support.h"

namespace veka::testing {

// Literal text for a regular expression.
inline std::string Literal(const std::string& text) {
  // Compiled once and shared by all calls. In the replacement "$&" is the matched character, so
  // "HW?" becomes "HW\?".
  static const std::regex special(R"([.?*+^$()\[\]{}|\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// A station as its call sign tells: prefix and call digit.
inline Station StationOfCall(const App& app, const std::string& call) {
  Station station;
  station.call_sign = call;
  // The call has to contain a digit, since everything before the first one is the prefix and the
  // digit itself is read by index further down.
  const std::size_t digit = call.find_first_of("0123456789");
  const std::string prefix = call.substr(0, digit);
  // The list counts from 1. When no prefix matches, prefix_index keeps the value a new Station
  // has.
  for (int p = 1; p <= app.tables.CallSignPrefixes.size(); ++p) {
    if (app.tables.CallSignPrefixes[p] == prefix) station.prefix_index = p;
  }
  station.call_digit = call[digit] - '0';
  return station;
}

// Builds one capture group, such as "(A|B)". Each use inside a larger pattern therefore shifts the
// numbers of the groups after it, which the readers below rely on when they pick m[1], m[2] and
// m[4].
inline std::string Alternatives(const OneBasedList<std::string>& words) {
  std::string pattern = "(";
  for (const std::string& w : words) pattern += (pattern.size() > 1 ? "|" : "") + Literal(w);
  return pattern + ")";
}

// Reads the QTH of a station with the conversation's place column, learning the column from the
// first US station that names its place.
inline bool TakeQth(ScriptReader& r, const App& app, const std::string& call, int& column,
                    int times = 1) {
  const Station station = StationOfCall(app, call);
  // A column of 0 means not yet known, so all three are tried in turn; otherwise only the known
  // one is.
  for (int k = 1; k <= 3; ++k) {
    if (column != 0 && k != column) continue;
    const std::string qth = QthText(app, station, k) + " ";
    const std::size_t at = r.at();
    // The count must be exact. Repeats takes all the copies that follow, so with times 1 a place
    // sent twice does not fit, and the reader goes back before the next column is tried.
    if (r.Repeats(qth) == times) {
      if (IsUsStation(station)) column = k;
      return true;
    }
    r.Rewind(at);
  }
  return false;
}

// What one contest conversation showed.
struct ContestSeen {
  std::string caller;
  struct Piece {
    bool answer;
    // For a CQ this is how often the caller gave its call, for an answer how often each side gave
    // the calls.
    int calls;  // how often each call of the exchange was repeated
  };
  std::vector<Piece> pieces;  // every CQ call and answer, in order
  int answers = 0;
  int cq_calls = 0;
  std::set<char> report_letters;
  // How often a report is repeated: 1 or 2 by the caller, 11 or 12 by the answer.
  std::set<int> report_counts;
};

// Returns false from the function that uses it, so it fits only functions returning bool. The
// condition is evaluated once and usually moves the reader: its parts, joined by &&, must stand in
// the order of the text. The do-while makes it a single statement.
#define READ_OR_FAIL(condition, reader)                                        \
  do {                                                                         \
    if (!(condition)) {                                                        \
      ADD_FAILURE() << "the text does not fit " #condition "\n" << (reader).Where(); \
      return false;                                                            \
    }                                                                          \
  } while (0)

inline bool ReadContestCq(ScriptReader& r, ContestSeen& seen) {
  const std::size_t start = r.at();
  int calls = r.Repeats("CQ TEST ");
  // Two forms are possible: "CQ TEST CQ TEST DE" and "CQ CQ TEST TEST DE". Text such as "CQ TEST
  // TEST DE" matches one "CQ TEST " but no "DE " after it, so the reader goes back and takes the
  // second form, with one CQ and two TESTs.
  if (calls == 0 || !r.Take("DE ")) {
    r.Rewind(start);
    const int cqs = r.Repeats("CQ ");
    READ_OR_FAIL(cqs >= 1 && cqs <= 3, r);
    calls = r.Repeats("TEST ");
    READ_OR_FAIL(calls >= 1 && r.Take("DE "), r);
  }
  std::smatch m;
  if (seen.caller.empty()) {
    READ_OR_FAIL(r.Take(std::string("(") + kCallSignPattern + ") ", &m), r);
    seen.caller = m[1];
    // The pattern above has already taken the first copy, hence the 1. In both forms the call
    // comes as often as TEST did: "CQ TEST CQ TEST DE" needs it twice.
    READ_OR_FAIL(1 + r.Repeats(seen.caller + " ") == calls, r);
  } else {
    READ_OR_FAIL(r.Repeats(seen.caller + " ") == calls, r);
  }
  READ_OR_FAIL(r.Take("K "), r);
  seen.pieces.push_back({false, calls});
  ++seen.cq_calls;
  return true;
}

inline bool ReadContestAnswer(ScriptReader& r, const App& app, ContestSeen& seen, int& column) {
  const std::string& a = seen.caller;
  std::smatch m;
  const int calls = r.Repeats(a + " ");
  READ_OR_FAIL(calls >= 1 && calls <= 3 && r.Take("DE "), r);
  READ_OR_FAIL(r.Take(std::string("(") + kCallSignPattern + ") ", &m), r);
  const std::string b = m[1];
  READ_OR_FAIL(1 + r.Repeats(b + " ") == calls && r.Take("KN "), r);
  // The caller: rogers, the calls again, the report and its place.
  READ_OR_FAIL(r.Take("R{1,3} "), r);
  READ_OR_FAIL(r.Repeats(b + " ") == calls && r.Take("DE ") && r.Repeats(a + " ") == calls, r);
  READ_OR_FAIL(r.Take("5(NN|99) ", &m), r);
  // Built from what was just read, so repeats must keep the same figures. The answer's report is
  // matched with this string too, which is how a change from 5NN to 599 within an exchange is
  // caught.
  const std::string report = "5" + m[1].str() + " ";
  seen.report_letters.insert(m[1].str()[0]);
  const int reports = 1 + r.Repeats(report);
  // The place must be sent as often as the report: two reports need two copies of the QTH.
  READ_OR_FAIL(reports <= 2 && TakeQth(r, app, a, column, reports), r);
  seen.report_counts.insert(reports);
  READ_OR_FAIL(r.Take("BK "), r);
  // The answer: the same report letter, its own place.
  READ_OR_FAIL(r.Take("BK UR RST IS "), r);
  const int answer_reports = r.Repeats(report);
  READ_OR_FAIL(answer_reports >= 1 && answer_reports <= 2, r);
  READ_OR_FAIL(TakeQth(r, app, b, column, answer_reports), r);
  seen.report_counts.insert(10 + answer_reports);
  READ_OR_FAIL(r.Take("BK "), r);
  READ_OR_FAIL(r.Take("BK R{1,3} TNX (?:ES )?73 QRZ\\? "), r);
  seen.pieces.push_back({true, calls});
  ++seen.answers;
  return true;
}

// Reads a whole contest conversation: CQ calls and answers until the frequency goes quiet.
inline bool ReadContest(const std::string& text, const App& app, ContestSeen& seen) {
  ScriptReader r(text);
  // Lives for the whole conversation, so a column learned in one answer binds all later ones.
  int column = 0;
  // Must come first: it sets seen.caller, without which an answer cannot be matched.
  if (!ReadContestCq(r, seen)) return false;
  while (!r.AtEnd()) {
    const bool ok = r.Next("CQ ") ? ReadContestCq(r, seen) : ReadContestAnswer(r, app, seen, column);
    if (!ok) return false;
  }
  return true;
}

// What one standard conversation showed.
struct StandardSeen {
  std::string caller;
  bool dx_call = false;
  // How often each CQ block gives the call, 1 to 3. The same number is the place column used in
  // the answers.
  int call_count = 0;
  std::vector<std::string> answers;  // the answering calls
  std::string name;
  std::string rig;
  std::string antenna;
  // Includes the trailing space, as the reader takes it.
  std::vector<std::string> second_overs;  // the caller's second over, whole
  std::set<std::string> heights;
};

inline bool ReadStandardCq(ScriptReader& r, StandardSeen& seen) {
  std::smatch m;
  int blocks = 0;
  int cqs = 0;
  // Each turn reads one block, such as "CQ CQ DX DE" and the call. There must be as many blocks as
  // CQs in each: two CQs a block means two blocks.
  while (r.Next("CQ ")) {
    const int n = r.Repeats("CQ ");
    READ_OR_FAIL(blocks == 0 || n == cqs, r);
    cqs = n;
    const bool dx = r.Take("DX ");
    READ_OR_FAIL(r.Take("DE "), r);
    int calls = 0;
    if (seen.caller.empty()) {
      READ_OR_FAIL(r.Take(std::string("(") + kCallSignPattern + ") ", &m), r);
      seen.caller = m[1];
      seen.dx_call = dx;
      calls = 1 + r.Repeats(seen.caller + " ");
      seen.call_count = calls;
    } else {
      calls = r.Repeats(seen.caller + " ");
    }
    // Compared with the first block of the conversation, not just of this CQ, so a later CQ must
    // repeat the same call, count and DX.
    READ_OR_FAIL(dx == seen.dx_call && calls == seen.call_count && calls <= 3, r);
    ++blocks;
  }
  READ_OR_FAIL(blocks >= 1 && blocks == cqs && cqs <= 3, r);
  // The result is ignored because this part may be absent. Optional pieces elsewhere are taken the
  // same way.
  r.Take("\\(AR\\) ");
  READ_OR_FAIL(r.Take("K "), r);
  return true;
}

inline bool ReadStandardAnswer(ScriptReader& r, const App& app, StandardSeen& seen) {
  const Tables& t = app.tables;
  const std::string& a = seen.caller;
  // Here the column is not learned but follows from the CQ. It is at least 1 once a CQ has been
  // read, so TakeQth tries that column only.
  int column = seen.call_count;
  std::smatch m;
  const int calls = r.Repeats(a + " ");
  READ_OR_FAIL(calls >= 1 && calls <= 3 && r.Take("DE "), r);
  READ_OR_FAIL(r.Take(std::string("(") + kCallSignPattern + ") ", &m), r);
  const std::string b = m[1];
  seen.answers.push_back(b);
  READ_OR_FAIL(1 + r.Repeats(b + " ") == calls && r.Take("KN "), r);

  // The caller's first over.
  const int back = r.Repeats(b + " ");
  READ_OR_FAIL(back >= 1 && back <= 2 && r.Take("DE ") && r.Repeats(a + " ") == back, r);
  r.Take("R{1,3} ");
  READ_OR_FAIL(r.Take("(?:TNX FER CALL |TNX FOR CALL )?(?:UR RST|YOUR RST) (?:IS )?"), r);
  READ_OR_FAIL(r.Take("5[5-9]N ", &m), r);
  // m[0] still has its trailing space, so it serves directly as the text to look for again.
  READ_OR_FAIL(1 + r.Repeats(m[0]) <= 2, r);
  READ_OR_FAIL(r.Take("QTH IS ") && TakeQth(r, app, a, column), r);
  READ_OR_FAIL(r.Take("NAME IS " + Alternatives(t.OperatorNames) + " ", &m), r);
  READ_OR_FAIL(seen.name.empty() || seen.name == m[1], r);
  seen.name = m[1];
  READ_OR_FAIL(r.Take(Literal("SO HW COPY? " + b + " DE " + a + " KN ")), r);

  // The answer's first over.
  READ_OR_FAIL(r.Take(Literal(a + " DE " + b + " ")), r);
  r.Take("R{1,3} ");
  READ_OR_FAIL(r.Take("UR RST IS 5[5-9]N "), r);
  READ_OR_FAIL(TakeQth(r, app, b, column), r);
  // Two groups, the whole phrase and the number in it. After the rig and antenna groups they are 3
  // and 4, so m[4] is the height, and it is unmatched when the phrase is left out.
  const std::string height = "(UP ([2-8]0) FEET )?";
  READ_OR_FAIL(r.Take("RIG IS " + Alternatives(t.RigNames) + ",ANT IS " + Alternatives(t.AntennaNames) +
                          " " + height + "(?:SO BACK TO U BK|BK) ",
                      &m),
               r);
  if (m[4].matched) seen.heights.insert(m[4]);

  // The caller's second over: its own rig, antenna and weather, the same every time.
  READ_OR_FAIL(r.Take("BK FB (?:ON YOUR RIG,)?RIG HR IS " + Alternatives(t.RigNames) + ",ANT IS " +
                          Alternatives(t.AntennaNames) + " " + height + "(?:WX HR IS " +
                          Alternatives(t.TemperatureWords) + " AND " + Alternatives(t.SkyWords) +
                          "\\. )?SO HW\\? BK ",
                      &m),
               r);
  // The first answer sets the rig and antenna; later ones must agree with them. Heights are only
  // collected.
  READ_OR_FAIL(seen.rig.empty() || (seen.rig == m[1] && seen.antenna == m[2]), r);
  seen.rig = m[1];
  seen.antenna = m[2];
  if (m[4].matched) seen.heights.insert(m[4]);
  seen.second_overs.push_back(m[0]);

  // The answer's goodbye.
  READ_OR_FAIL(r.Take("BK(?: FB)?(?: SOLID COPY (?:TNX QSO ES |TNX QSO AND )|,WX HR IS " +
                      Alternatives(t.TemperatureWords) + " AND " + Alternatives(t.SkyWords) +
                      "\\. (?:WELL TNX FER FB QSO |(?:WELL I MUST QRT NOW SO )?(?:TNX QSO ES "
                      "|TNX QSO AND )))(?:CUL |BCNU |C U AGN )" +
                      Literal("73 " + a + " DE " + b + " ")),
               r);
  // The caller's last over, and now and then the answer's final I.
  READ_OR_FAIL(r.Take("BK (?:CUL|BCNU|C U AGN)(?: BEST)? "), r);
  READ_OR_FAIL(r.Take(Literal("73 " + b + " DE " + a + " (SK) ")), r);
  r.Take("I ");
  return true;
}

// Reads a whole standard conversation.
inline bool ReadStandard(const std::string& text, const App& app, StandardSeen& seen) {
  ScriptReader r(text);
  // May stand before the first CQ only; the loop below does not accept it again.
  r.Take("QRL \\? ");
  if (!ReadStandardCq(r, seen)) return false;
  while (!r.AtEnd()) {
    const bool ok = r.Next("CQ ") ? ReadStandardCq(r, seen) : ReadStandardAnswer(r, app, seen);
    if (!ok) return false;
  }
  return true;
}

#undef READ_OR_FAIL

}  // namespace veka::testing
