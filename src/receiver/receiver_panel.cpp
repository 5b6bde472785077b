/*
 * Paints the receiver with text characters at fixed screen positions and repaints the parts that
 * change. DrawReceiverPanel lays down the whole picture once; later calls overwrite the legend,
 * needle, limiter sign, dial and mode label in place, so a new text has to cover the one before
 * it. The window for echoed text stands in the four rows above the cabinet and is drawn and wiped
 * separately. Callers pass in the state to show, or it is read from the settings.
 */
#include "receiver/receiver_panel.h"

#include <array>
#include <string>

#include "core/frame.h"

namespace veka {

namespace {

// Code page 437 characters of the panel.
constexpr unsigned char kLightVertical = 179;
constexpr unsigned char kSingleRightDouble = 198;
constexpr unsigned char kDoubleUpHorizontal = 202;
constexpr unsigned char kUpDoubleHorizontal = 208;
constexpr unsigned char kFullBlock = 219;
constexpr unsigned char kUpperHalfBlock = 223;
constexpr unsigned char kCord = 232;
constexpr unsigned char kSocket = 233;
constexpr unsigned char kCordRun = 236;

constexpr int kCabinetTopRow = 5;
constexpr int kCabinetBottomRow = 15;
constexpr int kCabinetLeft = 10;
constexpr int kCabinetRight = 70;
// Both side columns belong to the box, hence the 1: columns 10 to 70 make 61.
constexpr int kCabinetWidth = kCabinetRight - kCabinetLeft + 1;
constexpr int kTitleRow = 6;
constexpr int kTitleColumn = 12;

constexpr int kDialTopRow = 8;
constexpr int kDialRow = 9;
constexpr int kDialLineRow = 10;
constexpr int kDialBottomRow = 11;
constexpr int kDialLeft = 25;
constexpr int kDialRight = 55;
constexpr int kDialWidth = kDialRight - kDialLeft + 1;
constexpr int kDialTicksColumn = 27;
// Fourteen pairs of two columns, starting at column 27, end at column 54, just inside the right
// side at 55.
constexpr int kDialTickPairs = 14;
constexpr int kDialLineColumn = 26;
// Fills columns 26 to 54, the whole space between the sides.
constexpr int kDialLineWidth = 29;
constexpr int kDialCentreColumn = 40;

constexpr int kMeterTopRow = 6;
constexpr int kMeterNeedleRow = 7;
constexpr int kMeterBottomRow = 8;
constexpr int kMeterLeft = 62;
constexpr int kMeterRight = 68;
constexpr int kMeterWidth = kMeterRight - kMeterLeft + 1;
// The needle takes columns 64 to 66, which centres it between the meter's sides at 62 and 68.
constexpr int kNeedleColumn = 64;
constexpr int kLimiterRow = 10;
constexpr int kLimiterColumn = 64;

constexpr int kKnobRow = 13;
constexpr int kKnobColumn = 20;
constexpr int kKnobGap = 40;
constexpr int kModeLabelColumn = 30;

constexpr int kPlugRow = 12;
constexpr int kCordRow = 14;
constexpr int kCordColumn = 75;
constexpr int kCordRunColumn = 71;
constexpr int kSocketColumn = 79;
constexpr int kCordRunLength = 4;
constexpr double kUnplugPauseTicks = 5;

constexpr int kWindowTopRow = 1;
constexpr int kWindowBottomRow = 4;
constexpr int kWindowCentre = 40;

constexpr char kTitle[] = "QQ0Z MERIDOTUNE";
// Twenty characters against nineteen for the visual label. The column left over is blank, so
// either label fully replaces the other.
constexpr char kAudioModeLabel[] = "     AUDIO MODE     ";
constexpr char kVisualModeLabel[] = "     VISUAL MODE   ";
constexpr char kLimiterOn[] = "ANL";
// As wide as ANL, so printing it erases the sign.
constexpr char kLimiterOff[] = "   ";

// One key's place and its two texts. Both texts must have the same length, because switching the
// legend prints one over the other without erasing first.
struct LegendLine {
  int row;
  int column;
  const char* idle;
  const char* reception;
};

constexpr std::array<LegendLine, 6> kLegend = {{
    {17, 18, "*F1  Pull The Plug", "*F1  Pull The Plug"},
    {18, 18, "*F2  Noise Limiter", " F2  Noise Limiter"},
    {19, 18, "*F3  Visual Mode", " F3  Visual Mode"},
    {17, 43, "*F4  Audio Mode", " F4  Audio Mode"},
    {18, 43, "*F5  To Tune", "*F5  To Tune"},
    {19, 43, "*F6  To Scan", "*F6  To Scan"},
}};
constexpr int kFootnoteRow = 21;
constexpr int kFootnoteColumn = 19;
constexpr char kFootnote[] = "* Indicates The Function Key May Be Used";

std::string Run(unsigned char c, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(c));
}

std::string One(unsigned char c) { return Run(c, 1); }

// Both end rows are included.
void PrintColumn(App& app, int first_row, int last_row, int column, unsigned char c) {
  for (int row = first_row; row <= last_row; ++row) app.services.PrintAt(row, column, One(c));
}

void DrawCabinet(App& app) {
  Services& s = app.services;
  s.PrintAt(kCabinetTopRow, kCabinetLeft, Run(kUpperHalfBlock, kCabinetWidth));
  // The sides start on the top row, so its corners become full blocks.
  PrintColumn(app, kCabinetTopRow, kCabinetBottomRow - 1, kCabinetLeft, kFullBlock);
  // The sides stop one row above the bottom edge, which closes the box with half blocks.
  PrintColumn(app, kCabinetTopRow, kCabinetBottomRow - 1, kCabinetRight, kFullBlock);
  s.PrintAt(kCabinetBottomRow, kCabinetLeft, Run(kUpperHalfBlock, kCabinetWidth));
}

void DrawDialWindow(App& app) {
  Services& s = app.services;
  s.PrintAt(kDialTopRow, kDialLeft, Run(kUpperHalfBlock, kDialWidth));
  PrintColumn(app, kDialTopRow, kDialLineRow, kDialLeft, kFullBlock);
  PrintColumn(app, kDialTopRow, kDialLineRow, kDialRight, kFullBlock);
  s.PrintAt(kDialBottomRow, kDialLeft, Run(kUpperHalfBlock, kDialWidth));
  // Phase 1 is also where a new DialState starts, so the first move visibly shifts the ticks.
  ShowDial(app, 1);
  s.PrintAt(kDialLineRow, kDialLineColumn, Run(kBoxHorizontal, kDialLineWidth));
  // Goes over the line just drawn, so it has to come after it.
  s.PrintAt(kDialLineRow, kDialCentreColumn, One(kDoubleUpHorizontal));
}

void DrawMeter(App& app) {
  Services& s = app.services;
  s.PrintAt(kMeterTopRow, kMeterLeft, Run(kUpperHalfBlock, kMeterWidth));
  PrintColumn(app, kMeterTopRow, kMeterNeedleRow, kMeterLeft, kFullBlock);
  PrintColumn(app, kMeterTopRow, kMeterNeedleRow, kMeterRight, kFullBlock);
  s.PrintAt(kMeterBottomRow, kMeterLeft, Run(kUpperHalfBlock, kMeterWidth));
}

void DrawKnobs(App& app) {
  // The second knob lands in column 61, and the gap between the two holds the mode label.
  app.services.PrintAt(kKnobRow, kKnobColumn, "O" + std::string(kKnobGap, ' ') + "O");
  ShowAudioModeLabel(app);
}

// The cord leaves the cabinet at column 71 in row 14, climbs column 75 and runs along row 12 to
// the socket at column 79.
void DrawCord(App& app) {
  Services& s = app.services;
  PrintColumn(app, kPlugRow, kCordRow - 1, kCordColumn, kCord);
  s.PrintAt(kCordRow, kCordRunColumn, Run(kCordRun, kCordRunLength) + One(kCord));
  // Replaces the top piece of the upright cord at column 75, so it is printed after the column.
  s.PrintAt(kPlugRow, kCordColumn, Run(kCordRun, kCordRunLength));
  s.PrintAt(kPlugRow, kSocketColumn, One(kSocket));
}

void ShowLegend(App& app, bool idle) {
  for (const LegendLine& line : kLegend) {
    app.services.PrintAt(line.row, line.column, idle ? line.idle : line.reception);
  }
}

void UnplugPause(App& app) { app.services.Pause(kUnplugPauseTicks); }

}  // namespace

void DrawReceiverPanel(App& app) {
  app.services.PrintAt(kTitleRow, kTitleColumn, kTitle);
  ShowIdleLegend(app);
  DrawCabinet(app);
  DrawDialWindow(app);
  DrawMeter(app);
  DrawKnobs(app);
  DrawCord(app);
}

void ShowIdleLegend(App& app) {
  ShowLegend(app, true);
  // The reception legend does not touch the footnote, which therefore stays on the screen from the
  // first idle legend on.
  app.services.PrintAt(kFootnoteRow, kFootnoteColumn, kFootnote);
}

void ShowReceptionLegend(App& app) { ShowLegend(app, false); }

void ShowNeedle(App& app, int position) {
  Services& s = app.services;
  const int row = s.CursorRow();
  const int column = s.CursorColumn();
  // Each shape is three characters wide, so it wipes the one shown before.
  std::string needle;
  switch (position) {
    case kNeedleLeft:
      needle = "\\  ";
      break;
    case kNeedleUpright:
      needle = " " + One(kLightVertical) + " ";
      break;
    case kNeedleRight:
      needle = "  /";
      break;
    default:
      needle = " _ ";
      break;
  }
  s.PrintAt(kMeterNeedleRow, kNeedleColumn, needle);
  s.PlaceCursor(row, column);
}

// Takes the state as an argument because a reception lights the sign whatever the noise setting
// is.
void ShowLimiter(App& app, bool on) {
  app.services.PrintAt(kLimiterRow, kLimiterColumn, on ? kLimiterOn : kLimiterOff);
}

void ShowLimiterFromNoise(App& app) { ShowLimiter(app, app.settings.NoisePitch == kSilence); }

void ShowDial(App& app, int phase) {
  // Phase 1 puts the ticks in columns 27, 29 and so on to 53, any other phase in 28, 30 and so on
  // to 54. Alternating the two looks like a turning dial.
  std::string pair = phase == 1 ? One(kBoxVertical) + " " : " " + One(kBoxVertical);
  std::string dial;
  for (int i = 0; i < kDialTickPairs; ++i) dial += pair;
  app.services.PrintAt(kDialRow, kDialTicksColumn, dial);
}

void ShowAudioModeLabel(App& app) { app.services.PrintAt(kKnobRow, kModeLabelColumn, kAudioModeLabel); }

void ShowVisualModeLabel(App& app) {
  app.services.PrintAt(kKnobRow, kModeLabelColumn, kVisualModeLabel);
}

void DrawVisualWindow(App& app) {
  Services& s = app.services;
  for (int row = kWindowBottomRow; row >= kWindowTopRow; --row) {
    s.PrintAt(row, kWindowCentre, One(kFullBlock));
  }
  // Rows 2 and 3 must be free for the echoed text, so the post is cut away there.
  s.PrintAt(kWindowTopRow + 1, kWindowCentre, " ");
  s.PrintAt(kWindowBottomRow - 1, kWindowCentre, " ");
  // The top and bottom edges spread out from the centre, the centre post kept standing.
  for (int c = kWindowCentre; c >= kCabinetLeft; --c) {
    // Twice the distance from the centre: nothing at column 40, 2 characters at column 39 and 60
    // at column 10. The last run covers columns 10 to 69, and the right side drawn below fills
    // column 70.
    const std::string edge = Run(kUpperHalfBlock, 2 * (kWindowCentre - c));
    for (int row : {kWindowTopRow, kWindowBottomRow}) {
      s.PrintAt(row, c, edge);
      // A bottom run wider than nothing covers column 40, so the foot of the post is put back each
      // time.
      s.PrintAt(kWindowBottomRow, kWindowCentre, One(kFullBlock));
    }
  }
  for (int row = kWindowTopRow; row <= kWindowBottomRow; ++row) {
    s.PrintAt(row, kCabinetLeft, One(kFullBlock));
    s.PrintAt(row, kCabinetRight, One(kFullBlock));
  }
  s.PlaceCursor(kWindowBottomRow - 1, kReceptionColumn);
}

void EraseVisualWindow(App& app) {
  // The panel starts in row 5, so erasing whole rows here leaves it intact, even when no window
  // was standing.
  for (int row = kWindowTopRow; row <= kWindowBottomRow; ++row) {
    app.services.PrintAt(row, 1, std::string(kScreenColumns, ' '));
  }
}

void PlayUnplugAnimation(App& app) {
  Services& s = app.services;
  const std::array<const char*, 3> plug_tails = {"", " ", "  "};
  for (int k = 3; k >= 1; --k) {
    UnplugPause(app);
    // The text is always four characters, columns 75 to 78: the cord shortens by one and a blank
    // takes the place the plug has left. The socket at column 79 is not touched.
    s.PrintAt(kPlugRow, kCordColumn,
              Run(kCordRun, k) + One(kSingleRightDouble) + plug_tails[static_cast<std::size_t>(3 - k)]);
  }
  // Column 76 still holds the plug from the last pass and is blanked here.
  s.PrintAt(kPlugRow, kCordColumn, One(kSingleRightDouble) + " ");
  s.PrintAt(kPlugRow, kCordColumn, One(kUpDoubleHorizontal));
  UnplugPause(app);
  // The plug is drawn in its new row before the row above is blanked, which also removes the
  // upright cord piece by piece.
  for (int row = kPlugRow; row <= kCordRow; ++row) {
    s.PrintAt(row, kCordColumn, One(kUpDoubleHorizontal));
    s.PrintAt(row - 1, kCordColumn, " ");
    UnplugPause(app);
  }
  s.PrintAt(kCordRow, kCordColumn, One(kSingleRightDouble));
  for (int k = 3; k >= 1; --k) {
    UnplugPause(app);
    // Always seven characters from column 71, so the trailing blanks clear the plug's earlier
    // places. With k at 2 that is two cord pieces, the plug and four blanks.
    s.PrintAt(kCordRow, kCordRunColumn, Run(kCordRun, k) + One(kSingleRightDouble) +
                                            std::string(static_cast<std::size_t>(6 - k), ' '));
  }
  // Clears the last cord piece and the plug in columns 71 and 72.
  s.PrintAt(kCordRow, kCordRunColumn, "  ");
  UnplugPause(app);
}

}  // namespace veka
