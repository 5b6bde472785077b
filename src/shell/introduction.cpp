/*
 * Shows two fixed pages of text one after the other, each on a fresh frame, and returns after the
 * second is left. The pages are tables of positioned lines that ShowPage hands to the shared page
 * printer.
 */
#include "shell/introduction.h"

#include "core/frame.h"
#include "shell/reading_page.h"

namespace veka {

namespace {

constexpr int kColumn = 10;

// Rows without an entry stay blank: 6, 7 and 12 set the heading and the paragraphs apart.
const std::vector<PageLine> kWelcomePage = {
    {5, kColumn, "W E L C O M E  To VEKA !"},
    {8, kColumn, "VEKA Is A Very Detailed Morse Code Training Package."},
    {9, kColumn, "It Takes The Beginner From The First DIT And DAH Up To"},
    {10, kColumn, "Every Character Of The Code, And It Helps The Advanced"},
    {11, kColumn, "Student Build Speed With Timed Tests And HAM Practice."},
    {13, kColumn, "Although VEKA Can Easily Handle The Task Of Teaching"},
    {14, kColumn, "You The Code, It Is A Good Idea To Ask Other Amateur"},
    {15, kColumn, "Radio Operators Which Courses And Methods They Used."},
    {16, kColumn, "Their Experience Can Save You Time, And They Will Be"},
    {17, kColumn, "Glad To Help A Newcomer Get On The Air."},
};

const std::vector<PageLine> kDisclaimerPage = {
    {5, kColumn, "And Now For The Disclaimer!"},
    {7, kColumn, "Although Every Attempt Was Made To Verify The Accuracy"},
    {8, kColumn, "Of The Code Characters, Timings And Procedures Taught"},
    {9, kColumn, "In This Package, Mistakes Can Slip In. VEKA Is Offered"},
    {10, kColumn, "As A Training Aid Only, With No Promise That It Is Free"},
    {11, kColumn, "Of Errors. Before You Rely On Anything You Learned Here"},
    {12, kColumn, "For Your License Exam Or On The Air, Check It By"},
    {13, kColumn, "Comparing It With Other Sources!"},
    {15, kColumn, "Also, If You Do Find Any BUGS Or Other Problems With VEKA"},
    {16, kColumn, "Please Report Them, So They Can Be Fixed For Everyone."},
    {17, kColumn, "Reports Of Your Progress Are Just As Welcome: They Show"},
    {18, kColumn, "What Works And What Could Be Taught Better."},
    {20, kColumn, "GOOD LUCK ON YOUR ENDEVER TO MASTER THE CODE!"},
};

// The frame has to be drawn first, since it clears the screen and would wipe out the lines. The
// wait comes last and holds the page, because the next page or the menu is drawn over it as soon
// as this returns.
void ShowPage(App& app, const std::vector<PageLine>& page) {
  FrameWithContinuePrompt(app);
  PrintPageLines(app, page);
  WaitForF1(app);
}

}  // namespace

void Introduction(App& app) {
  // The second page follows the first in every case; there is no key here that skips it.
  ShowPage(app, kWelcomePage);
  ShowPage(app, kDisclaimerPage);
}

}  // namespace veka
