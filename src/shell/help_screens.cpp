/*
 * Shows one page of help for a main menu entry and holds it until F1 is pressed. The texts are
 * fixed tables of positioned lines, and a small array maps the entry number to its page. The main
 * menu passes in the number of a function key and redraws itself afterwards, so nothing here
 * restores the screen.
 */
#include "shell/help_screens.h"

#include <array>

#include "core/frame.h"
#include "shell/reading_page.h"

namespace veka {

namespace {

// Row 3 belongs to the title. The lines are placed by hand, so a longer text needs further rows
// here.
const std::vector<PageLine> kIntroductionHelp = {
    {10, 20, "The Introduction Option Gives You A Brief Welcome"},
    {11, 20, "To VEKA And A Few Words About The Package."},
    {12, 20, "Each HELP Key On The Main Menu Sums Up The"},
    {13, 20, "Menu Option That Stands Beside It."},
    {14, 20, "Press The HELP Key Of The Option You Want To"},
    {15, 20, "Know More About Before You Choose It."},
};

// Sums up entries 1 to 7 of the setup menu, so a change to those entries calls for a change here.
const std::vector<PageLine> kSetupHelp = {
    {9, 20, "The Initial Setup Menu Selection Is Used  "},
    {10, 20, "To Set The Pitch Of The Code Tones And The"},
    {11, 20, "Speed Of The Code: The Length Of Each DIT,"},
    {12, 20, "DAH, SPACE And PAUSE. It Also Switches The"},
    {13, 20, "Date And Time Of The Main Menu On And Off,"},
    {14, 20, "And Lets Those With A Colour Monitor Change"},
    {15, 20, "The Colours Of The Screen."},
};

const std::vector<PageLine> kBeginnersHelp = {
    {9, 25, "The Beginners Training Menu"},
    {10, 25, "Is For Those Who Are New To The Code."},
    {11, 25, "It Starts With Telling A DIT From A"},
    {12, 25, "DAH By Ear And Goes On, Group By"},
    {13, 25, "Group, Through All The Characters."},
    {14, 25, "Each Lesson Builds On The One Before"},
    {15, 25, "It, So Complete Every Lesson Before"},
    {16, 25, "You Go On To The Next, And Use The"},
    {17, 25, "Test Time Options To Check Yourself."},
};

const std::vector<PageLine> kAdvancedHelp = {
    {9, 20, "Once You Have Studied The Lessons And Passed"},
    {10, 20, "The Beginners Tests, The Advanced Training"},
    {11, 20, "Menu Offers Tests That Raise Your Code Speed:"},
    {12, 20, "Random Code Groups, Timed With A Words Per"},
    {13, 20, "Minute Estimate, Text Files Of Your Own, And"},
    {14, 20, "Sending From The Keyboard Or A Straight Key."},
    {15, 20, "Practice A Little Every Day For Best Results."},
};

// The longest page: it starts on row 6, and the unused row 15 leaves a blank line before the
// closing words.
const std::vector<PageLine> kHamHelp = {
    {6, 20, "The Amateur Radio (HAM) Menu Gives You A"},
    {7, 20, "Taste Of Life On The Air. You Can Copy"},
    {8, 20, "Random Call Signs And Common HAM Terms Sent"},
    {9, 20, "In Code, Read Through A Typical HAM"},
    {10, 20, "Conversation From CQ To Sign Off, Look Up"},
    {11, 20, "The Common Q Signals, And Use The Note Pad"},
    {12, 20, "To Copy What You Hear From A Real Radio."},
    {13, 20, "Each Option Helps You Get Ready For Your"},
    {14, 20, "First Real Contact On The HAM Bands."},
    {16, 20, "Good Copying And 73!"},
    {17, 20, "Be Sure And Try The QQ0Z MERIDOTUNE!"},
};

}  // namespace

void HelpScreen(App& app, int n) {
  // The order follows the main menu entries: F3 gives n = 3, index 2, the beginners page. A page
  // out of place would show the wrong help without any error.
  static const std::array<const std::vector<PageLine>*, 5> kPages = {
      &kIntroductionHelp, &kSetupHelp, &kBeginnersHelp, &kAdvancedHelp, &kHamHelp};
  // Other numbers return before anything is drawn; n - 1 would otherwise index outside the array.
  if (n < 1 || n > static_cast<int>(kPages.size())) return;
  FrameWithContinuePrompt(app);
  app.services.PrintAt(3, 37, "H E L P");
  PrintPageLines(app, *kPages[static_cast<std::size_t>(n - 1)]);
  WaitForF1(app);
}

}  // namespace veka
