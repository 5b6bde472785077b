/*
 * Plays a calling station and those that answer it as keyed text, with wording, reports and pauses
 * drawn at random. StandardQso sets up the caller, sends a CQ and then draws again and again
 * whether the caller repeats it, a station answers with a full exchange, or the frequency goes
 * quiet. The Conversation carries the caller's details and the counts from one over to the next.
 * Both stations share the keyer settings, so an over activates its station before sending.
 * ReceptionAbandoned is not caught here and ends the conversation at whatever point it has
 * reached.
 */
#include <string>

#include "core/keyer.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "core/text_screen.h"
#include "receiver/conversations.h"
#include "receiver/receiver_panel.h"
#include "receiver/stations.h"
#include "receiver/text_sending.h"

namespace veka {

namespace {

constexpr int kAnswerPitchWidth = 75;
constexpr int kCallAgainDelaySteps = 5000;
constexpr int kFinalIDelaySteps = 3000;
// The draw gives 0 to 6999 steps, so this silence stays just under 1.4 seconds; 0 means no wait.
constexpr int kLongestQuietSteps = 7000;

// The caller and what it says about itself, fixed for the whole conversation.
struct Caller {
  Station station;
  // This and the numbers below index the word tables from 1, which is why SetUp adds 1 to its
  // draws.
  int rig = 1;
  int antenna = 1;
  int temperature = 1;
  int sky = 1;
  int operator_name = 1;
};

struct Conversation {
  Caller a;
  // Both the rounds of a CQ and the CQs within a round. An over that opens with rogers overwrites
  // it with their number, so a later CQ follows that count.
  int cq_count = 1;
  // How often the caller repeats its call in a CQ; also the place column of both stations.
  int call_count = 1;
  // Adds DX to the CQ and restricts who may answer.
  bool dx_call = false;
};

// A whole number as text with one blank before its digits.
std::string NumberText(int value) {
  std::string text = FormatNumber(value);
  // Cuts off what follows the digits, since the text after the number brings its own blank.
  text.pop_back();
  return text;
}

// An antenna height of 20 to 80 feet.
std::string HeightText(App& app) {
  // A draw of 3 gives 50 and so "UP 50 FEET ".
  const int height = 10 * app.services.Draw(7) + 20;
  return "UP" + NumberText(height) + " FEET ";
}

// R, RR or RRR and a blank: the sender copied everything.
int SendRogers(App& app) {
  const int rogers = app.services.Draw(3) + 1;
  for (int i = 0; i < rogers; ++i) SendSymbol(app, kSymbolR);
  SendSymbol(app, kBlankSymbol);
  // CallerFirstOver keeps the number as the new CQ count.
  return rogers;
}

// "CUL ", "BCNU " or "C U AGN " with the trailing blank, or without it.
std::string SeeYouText(App& app, bool with_blank) {
  const int v = app.services.Draw(10) + 1;
  // Draws 1 to 3 give CUL, 4 to 6 BCNU and 7 to 10 C U AGN.
  std::string text = v < 4 ? "CUL" : v < 7 ? "BCNU" : "C U AGN";
  return with_blank ? text + " " : text;
}

// Draws the caller and the shape of its CQ. The station is active on return, and in two of ten
// conversations it has already asked whether the frequency is in use.
Conversation SetUp(App& app, double users_pitch) {
  Services& s = app.services;
  const Tables& t = app.tables;
  Conversation qso;
  qso.cq_count = s.Draw(3) + 1;
  qso.call_count = s.Draw(3) + 1;
  qso.a.rig = s.Draw(t.RigNames.size()) + 1;
  qso.a.antenna = s.Draw(t.AntennaNames.size()) + 1;
  qso.a.temperature = s.Draw(t.TemperatureWords.size()) + 1;
  qso.a.sky = s.Draw(t.SkyWords.size()) + 1;
  qso.a.operator_name = s.Draw(t.OperatorNames.size()) + 1;
  qso.a.station = NewStation(app, PitchRule::Fixed(users_pitch));
  GiveCallSign(qso.a.station, MakeCallSign(app));
  // Three calls in ten are for DX.
  qso.dx_call = s.Draw(10) + 1 < 4;
  ActivateStation(app, qso.a.station);
  if (s.Draw(10) + 1 < 3) {
    SendText(app, "QRL ?", 1);
    ShowNeedle(app, kNeedleAtRest);
    PauseBetweenCalls(app);
  }
  return qso;
}

void CqCall(App& app, const Conversation& qso) {
  const Station& a = qso.a.station;
  for (int i = 0; i < qso.cq_count; ++i) {
    // The needle may be at rest after the QRL question or after an earlier contact, so each round
    // raises it again.
    ShowNeedle(app, a.needle);
    // With a CQ count of 2 and a call count of 3, the CQ is two rounds, each with CQ twice, DE and
    // the call sign three times.
    SendText(app, "CQ", qso.cq_count);
    if (qso.dx_call) SendText(app, "DX", 1);
    SendText(app, "DE", 1);
    SendText(app, a.call_sign, qso.call_count);
  }
  // Eight CQs in ten close with the end of message sign before the K.
  if (app.services.Draw(10) + 1 <= 8) {
    SendSymbol(app, kSymbolEndOfMessage);
    EndOfSymbol(app);
    SendSymbol(app, kBlankSymbol);
    EndOfSymbol(app);
  }
  SendSymbol(app, kSymbolK);
  SendSymbol(app, kBlankSymbol);
  EndOfSymbol(app);
}

// A DX call is only answered across the border: one station in the US, the other abroad.
Station Answerer(App& app, const Conversation& qso) {
  // Only the call sign is drawn again below; the answering station's sound and needle stay as
  // first drawn.
  Station b = NewStation(app, PitchRule::Around1000(kAnswerPitchWidth));
  GiveCallSign(b, MakeCallSign(app));
  if (qso.dx_call) {
    while (IsUsStation(b) == IsUsStation(qso.a.station)) GiveCallSign(b, MakeCallSign(app));
  }
  return b;
}

void CallerFirstOver(App& app, Conversation& qso, const Station& b) {
  Services& s = app.services;
  const Station& a = qso.a.station;
  ActivateStation(app, a);
  const int calls = s.Draw(2) + 1;
  SendCallExchange(app, b.call_sign, a.call_sign, calls);
  // One over in five opens with rogers.
  if (s.Draw(5) + 1 > 4) qso.cq_count = SendRogers(app);
  const int reports = s.Draw(2) + 1;
  std::string thanks;
  // Two overs in five say thanks, and eight in ten of those spell it FER.
  if (s.Draw(5) + 1 >= 4) thanks = s.Draw(10) + 1 <= 8 ? "TNX FER CALL " : "TNX FOR CALL ";
  thanks += s.Draw(10) < 8 ? "UR RST" : "YOUR RST";
  SendText(app, thanks, 1);
  if (s.Draw(10) + 1 < 7) SendText(app, "IS", 1);
  // Gives 5 to 9, so the report runs from 55N to 59N, N being the usual short Morse form of 9.
  const int strength = s.Draw(5) + 5;
  SendText(app, "5" + std::to_string(strength) + "N", reports);
  // The call count, 1 to 3, picks one of the three places of the station's call area.
  SendText(app, "QTH IS " + QthText(app, a, qso.call_count), 1);
  SendText(app, "NAME IS " + app.tables.OperatorNames[qso.a.operator_name], 1);
  SendText(app, "SO HW COPY? " + b.call_sign + " DE " + a.call_sign + " KN", 1);
}

void AnswerFirstOver(App& app, Conversation& qso, const Station& b) {
  Services& s = app.services;
  const Tables& t = app.tables;
  ActivateStation(app, b);
  SendText(app, qso.a.station.call_sign + " DE " + b.call_sign, 1);
  if (s.Draw(5) + 1 > 4) {
    const int rogers = s.Draw(3) + 1;
    SendText(app, std::string(static_cast<std::size_t>(rogers), 'R'), 1);
    // Stored as in the caller's over, so the later of the two counts shapes the next CQ.
    qso.cq_count = rogers;
  }
  const int strength = s.Draw(5) + 5;
  SendText(app, "UR RST IS 5" + std::to_string(strength) + "N", 1);
  SendText(app, QthText(app, b, qso.call_count), 1);
  // Rig and antenna are drawn on the spot because no later over of this station needs them. The
  // caller's are fixed in SetUp, so it tells each answering station the same.
  const int rig = s.Draw(t.RigNames.size()) + 1;
  std::string over = "RIG IS " + t.RigNames[rig];
  const int antenna = s.Draw(t.AntennaNames.size()) + 1;
  over += ",ANT IS " + t.AntennaNames[antenna] + " ";
  if (s.Draw(10) + 1 < 3) over += HeightText(app);
  over += s.Draw(10) + 1 < 6 ? "SO BACK TO U BK" : "BK";
  SendText(app, over, 1);
}

void CallerSecondOver(App& app, const Conversation& qso) {
  Services& s = app.services;
  const Tables& t = app.tables;
  const Caller& a = qso.a;
  ActivateStation(app, a.station);
  std::string over = "BK FB ";
  if (s.Draw(10) + 1 < 4) over += "ON YOUR RIG,";
  over += "RIG HR IS " + t.RigNames[a.rig] + ",ANT IS " + t.AntennaNames[a.antenna] + " ";
  if (s.Draw(10) + 1 < 3) over += HeightText(app);
  // Half of these overs give the weather, in the words drawn once for the caller.
  if (s.Draw(10) + 1 < 6) {
    over += "WX HR IS " + t.TemperatureWords[a.temperature] + " AND " + t.SkyWords[a.sky] + ". ";
  }
  over += "SO HW? BK";
  SendText(app, over, 1);
}

// The answering station's goodbye: thanks, see you, and both calls.
void AnswerSignsOff(App& app, const Conversation& qso, const Station& b) {
  Services& s = app.services;
  const Tables& t = app.tables;
  ActivateStation(app, b);
  std::string over = "BK";
  if (s.Draw(10) + 1 < 8) over += " FB";
  std::string goodbye;
  // Set when the goodbye already opens with thanks, so that the usual TNX QSO does not replace it.
  bool thanked_for_qso = false;
  // Half the time the over ends with SOLID COPY; otherwise it gives freshly drawn weather and
  // perhaps a reason to stop.
  if (s.Draw(10) + 1 < 6) {
    SendText(app, over + " SOLID COPY", 1);
  } else {
    const int temperature = s.Draw(t.TemperatureWords.size()) + 1;
    over += ",WX HR IS " + t.TemperatureWords[temperature];
    const int sky = s.Draw(t.SkyWords.size()) + 1;
    over += " AND " + t.SkyWords[sky] + ". ";
    SendText(app, over, 1);
    const int w = s.Draw(10) + 1;
    // Draws 1 and 2 put the thanks into the goodbye, 3 to 7 send the QRT remark at once, and 8 to
    // 10 add nothing.
    if (w < 3) {
      goodbye = "WELL TNX FER FB QSO ";
      thanked_for_qso = true;
    } else if (w <= 7) {
      SendText(app, "WELL I MUST QRT NOW SO", 1);
    }
  }
  if (!thanked_for_qso) goodbye = s.Draw(10) + 1 < 6 ? "TNX QSO ES " : "TNX QSO AND ";
  goodbye += SeeYouText(app, true);
  goodbye += "73 " + qso.a.station.call_sign + " DE " + b.call_sign;
  SendText(app, goodbye, 1);
}

void CallerSignsOff(App& app, const Conversation& qso, const Station& b) {
  Services& s = app.services;
  const Station& a = qso.a.station;
  ActivateStation(app, a);
  // Without the trailing blank, because BEST brings its own and the text may also end here.
  std::string over = "BK " + SeeYouText(app, false);
  if (s.Draw(10) + 1 < 5) over += " BEST";
  SendText(app, over, 1);
  SendText(app, "73 " + b.call_sign + " DE " + a.call_sign, 1);
  SendSymbol(app, kSymbolEndOfContact);
  EndOfSymbol(app);
  SendSymbol(app, kBlankSymbol);
  EndOfSymbol(app);
  // Now and then the answer's final I is heard after a moment; its sound is keyed at once while
  // the needle still shows the caller.
  KeyStation(app, b);
  // Six contacts in ten get the final I. In the others the needle stays on the caller although the
  // keyer already has the other station's sound.
  if (s.Draw(10) + 1 < 7) {
    CountDelay(app, kFinalIDelaySteps);
    ShowNeedle(app, b.needle);
    SendText(app, "I ", 1);
    ShowNeedle(app, kNeedleAtRest);
    const int quiet = s.Draw(kLongestQuietSteps);
    CountDelay(app, quiet);
  }
}

// Plays one whole contact. The same answering station is passed through the overs, so its call
// sign, sound and needle stay the same to the end.
void Answer(App& app, Conversation& qso) {
  const Station b = Answerer(app, qso);
  ActivateStation(app, b);
  const int calls = app.services.Draw(3) + 1;
  SendCallExchange(app, qso.a.station.call_sign, b.call_sign, calls);
  SendText(app, "KN", 1);
  CallerFirstOver(app, qso, b);
  AnswerFirstOver(app, qso, b);
  CallerSecondOver(app, qso);
  AnswerSignsOff(app, qso, b);
  CallerSignsOff(app, qso, b);
}

enum class Traffic { kCallAgain, kQuiet, kAnswer };

// Four draws in ten repeat the CQ, two end the conversation and four bring an answer.
Traffic NextTraffic(App& app) {
  const int d = app.services.Draw(10) + 1;
  if (d <= 4) return Traffic::kCallAgain;
  if (d <= 6) return Traffic::kQuiet;
  return Traffic::kAnswer;
}

}  // namespace

void StandardQso(App& app, double users_pitch) {
  Conversation qso = SetUp(app, users_pitch);
  CqCall(app, qso);
  for (;;) {
    switch (NextTraffic(app)) {
      case Traffic::kCallAgain:
        CountDelay(app, kCallAgainDelaySteps);
        // After a contact the keyer still has the answering station's sound, so the caller's is
        // put back before its CQ.
        KeyStation(app, qso.a.station);
        CqCall(app, qso);
        break;
      case Traffic::kQuiet:
        return;
      case Traffic::kAnswer:
        // A finished contact does not end the loop; the next draw may bring a new CQ, another
        // answering station or quiet.
        Answer(app, qso);
        break;
    }
  }
}

}  // namespace veka
