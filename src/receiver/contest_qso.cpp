/*
 * Plays a contest conversation as Morse text from simulated stations. One caller calls CQ, and
 * then a random draw decides again and again whether it repeats the call, gets an answer or the
 * frequency falls quiet, which ends the conversation. An answer brings in a new station, exchanges
 * reports and places with the caller, and leaves the caller to sign off and be ready for the next
 * one. The Contest record carries the caller and the shared choices through all of this.
 */
#include "core/keyer.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "receiver/conversations.h"
#include "receiver/receiver_panel.h"
#include "receiver/stations.h"
#include "receiver/text_sending.h"

namespace veka {

namespace {

constexpr int kContestPitchWidth = 50;

// What lasts through a contest conversation: the caller, the place column and the repetitions.
struct Contest {
  Station caller;
  // Drawn once for the whole conversation and used for the places of the caller and of the
  // stations that answer.
  int location_column = 1;
  // Drawn at the start and again with each answer, so a CQ repeated after an exchange uses the
  // count of the last answer.
  int call_count = 1;
};

void SendSymbolTimes(App& app, int symbol, int times) {
  for (int i = 0; i < times; ++i) SendSymbol(app, symbol);
}

void CqCall(App& app, const Contest& contest) {
  ActivateStation(app, contest.caller);
  // Drawn before the form of the call is chosen, so the draw is spent even when the \"CQ TEST\"
  // form leaves it unused. Moving it into the branch would change the later draws of a run.
  const int cq_count = app.services.Draw(3) + 1;
  if (app.services.Draw(2) == 1) {
    SendCallExchange(app, "CQ TEST", contest.caller.call_sign, contest.call_count);
  } else {
    SendText(app, "CQ", cq_count);
    SendCallExchange(app, "TEST", contest.caller.call_sign, contest.call_count);
  }
  EndOfSymbol(app);
  EndOfSymbol(app);
  SendSymbol(app, kSymbolK);
  SendSymbol(app, kBlankSymbol);
}

// The report is 5 and the letter twice: 599 or 5NN.
void SendReport(App& app, int report_letter) {
  SendSymbol(app, kSymbolFive);
  SendSymbol(app, report_letter);
  SendSymbol(app, report_letter);
}

// The caller rogers, sends the report and its place, and hands over.
void CallerReports(App& app, const Contest& contest, const Station& answer) {
  const Station& caller = contest.caller;
  ActivateStation(app, caller);
  const int rogers = app.services.Draw(3) + 1;
  SendSymbolTimes(app, kSymbolR, rogers);
  SendSymbol(app, kBlankSymbol);
  EndOfSymbol(app);
  // One draw settles the form of the report for both sides: if the caller sends 5NN, the answer
  // does too.
  const int report_letter = app.services.Draw(2) + 1 == 1 ? kSymbolNine : kSymbolN;
  SendCallExchange(app, answer.call_sign, caller.call_sign, contest.call_count);
  const int reports = app.services.Draw(2) + 1;
  for (int i = 0; i < reports; ++i) {
    SendReport(app, report_letter);
    EndOfSymbol(app);
    SendSymbol(app, kBlankSymbol);
  }
  // The place is repeated as often as the report was: two reports are followed by the place twice.
  SendText(app, QthText(app, caller, contest.location_column), reports);
  SendText(app, "BK", 1);

  ActivateStation(app, answer);
  SendText(app, "BK", 1);
  const int answer_reports = app.services.Draw(2) + 1;
  SendText(app, "UR RST IS", 1);
  for (int i = 0; i < answer_reports; ++i) {
    SendReport(app, report_letter);
    SendSymbol(app, kBlankSymbol);
    EndOfSymbol(app);
  }
  SendText(app, QthText(app, answer, contest.location_column), answer_reports);
  SendText(app, "BK", 1);
}

void CallerSignsOff(App& app, const Contest& contest) {
  ActivateStation(app, contest.caller);
  SendText(app, "BK", 1);
  const int rogers = app.services.Draw(3) + 1;
  SendSymbolTimes(app, kSymbolR, rogers);
  SendSymbol(app, kBlankSymbol);
  SendText(app, "TNX", 1);
  // If Draw(10) gives 0 to 9, the sum runs from 1 to 10 and ES is sent for 7 to 10, four times in
  // ten.
  if (app.services.Draw(10) + 1 > 6) SendText(app, "ES", 1);
  SendText(app, "73 QRZ?", 1);
}

// A station answers the CQ and the two exchange reports.
void Answer(App& app, Contest& contest) {
  // This station lives only for this exchange, while the caller in contest stays for the next one.
  Station answer = NewStation(app, PitchRule::Around1000(kContestPitchWidth));
  // The answer is keyed before its needle moves: the meter follows a moment later.
  KeyStation(app, answer);
  EndOfSymbol(app);
  EndOfSymbol(app);
  contest.call_count = app.services.Draw(3) + 1;
  ShowNeedle(app, answer.needle);
  // The call sign must be in place before the exchange below, and CallerReports sends it back to
  // the station.
  GiveCallSign(answer, MakeCallSign(app));
  SendCallExchange(app, contest.caller.call_sign, answer.call_sign, contest.call_count);
  SendSymbol(app, kSymbolK);
  SendSymbol(app, kSymbolN);
  SendSymbol(app, kBlankSymbol);
  CallerReports(app, contest, answer);
  CallerSignsOff(app, contest);
}

enum class Traffic { kCallAgain, kQuiet, kAnswer };

Traffic NextTraffic(App& app) {
  ShowNeedle(app, kNeedleAtRest);
  // With Draw(10) giving 0 to 9, d runs from 1 to 10: 1 to 4 repeat the call, 5 to 8 bring an
  // answer, and 9 and 10 end the conversation.
  const int d = app.services.Draw(10) + 1;
  if (d <= 4) return Traffic::kCallAgain;
  if (d >= 9) return Traffic::kQuiet;
  return Traffic::kAnswer;
}

}  // namespace

void ContestQso(App& app) {
  Contest contest;
  contest.caller = NewStation(app, PitchRule::Around1000(kContestPitchWidth));
  contest.location_column = app.services.Draw(3) + 1;
  contest.call_count = app.services.Draw(4) + 1;
  GiveCallSign(contest.caller, MakeCallSign(app));

  CqCall(app, contest);
  // No count limits the loop; only a draw of kQuiet leaves it, so several stations may answer in
  // turn or none at all.
  for (;;) {
    switch (NextTraffic(app)) {
      case Traffic::kCallAgain:
        PauseBetweenCalls(app);
        CqCall(app, contest);
        break;
      case Traffic::kQuiet:
        return;
      case Traffic::kAnswer:
        Answer(app, contest);
        break;
    }
  }
}

}  // namespace veka
