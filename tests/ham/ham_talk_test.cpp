/*
 * Checks the six pages of the ham talk lesson by turning to a page with F1 and reading the screen
 * while the lesson waits there. Most tests get their screen from one helper that starts the lesson
 * anew for each page. They check texts at fixed places, the alignment of a few lines, the frame
 * and prompt, and which keys turn a page or end the lesson.
 */
#include "ham/ham_talk.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::TestRig;

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Page 1..6, as it waits for F1.
TextScreen Page(int page) {
  // Page 1 needs no key, and page n needs n - 1 presses of F1: for page 3 two are queued, and the
  // run stops when the lesson waits for the third. The check is an EXPECT because an ASSERT cannot
  // be used in a function that returns a value.
  TestRig rig;
  for (int turned = 1; turned < page; ++turned) rig.vm.PressF(1);
  EXPECT_TRUE(rig.RunUntilIdle(HamTalk));
  return rig.screen();
}

TEST(HamTalk, ShowsEveryTransmissionAndFixedLineAtItsPlace) {
  struct Case {
    int page;
    int row;
    int column;
    std::string text;
  };
  // The counts in Blanks set the indent of continued transmissions. "The First Station Answers
  // Back" and two blanks take 32 characters, so the lines under it start 32 further right, at
  // column 34. Keep the cases grouped by page, as the loop below runs the lesson anew whenever the
  // page changes.
  const Case cases[] = {
      {1, 4, 9, "The Newcommer To Code Is Sure To Be Confused When"},
      {1, 13, 9, "The Code Bands."},
      {2, 4, 3, "The First Thing You Will Want To Do Is To Tune "},
      {2, 8, 3, "To All Amateurs."},
      {2, 20, 3, "So Sometimes You May Hear ... DE QQ0Z QQ0Z (AR) K. AR Is Often Shown As  AR"},
      {3, 4, 2, "Someone Might Answer:           QQ0Z QQ0Z DE QQ1KXV QQ1KXV KN"},
      {3, 8, 2, "The First Station Answers Back  QQ1KXV DE QQ0Z TNX FER CALL OM"},
      {3, 9, 2, Blanks(32) + "UR RST IS 5NN 5NN QTH IS Pittsburgh, PA"},
      {3, 10, 2, Blanks(32) + "NAME IS AL AL AL."},
      {3, 11, 2, Blanks(32) + "SO HW COPY? QQ1KXV DE QQ0Z KN"},
      {3, 16, 2, "If The Person Is A Single Female, YL Is Used.  Married Females "},
      {3, 17, 2, "Are Refered To As XLY (YL Is Young Lady.) "},
      {3, 20, 2, "QTH (Location) PITTSBURGH PA, MY NAME IS AL. SO HOW DO YOU COPY ME?"},
      {4, 4, 2, "Then The Other Station Makes A Similar Transmission."},
      {4, 5, 2, Blanks(19) + "QQ0Z DE QQ1KXV R R R FB. SOLID COPY AL"},
      {4, 6, 2, Blanks(19) + "UR 599 599 QTH PITTSBURGH ALSO. NAME IS DON"},
      {4, 7, 2, Blanks(19) + "RIG IS HOMEBREW, ANT IS A NEW BEAM."},
      {4, 8, 2, Blanks(19) + "AT FIRST I THOUGHT U WERE DX HI HI, SO BK TO U"},
      {5, 4, 2, "The QSO Continues..."},
      {5, 5, 2, Blanks(15) + "BK GA DON. FB ON UR RIG ES NEW ANT."},
      {5, 6, 2, Blanks(15) + "RIG HERE IS HOMEBREW ALSO (BT) ANT IS DIPOLE UP 30 FT."},
      {5, 7, 2, Blanks(15) + "(AS) ... SORRY ABT THAT MY XYL JUST CALLED ME FOR DINNER."},
      {5, 8, 2, Blanks(15) + "WILL HAVE TO QRT,  TNX AGN FER QSO, BCNU 73 QQ1KXV DE QQ0Z KN"},
      {6, 4, 2, "The QSO Ends..."},
      {6, 5, 2, Blanks(15) + "BK OK AL FB ON DINNER, HOPE TO CU AGN ON THE BAND"},
      {6, 6, 2, Blanks(15) + "TNX QSO ES 73 73 QQ0Z DE QQ1KXV (SK)"},
      {6, 19, 2, "Well That's It, An Example Of A FINE BUSINESS QSO!"},
  };
  int shown_page = 0;
  TextScreen screen;
  for (const Case& c : cases) {
    // Remembers the page while fetching it, so cases that follow each other on one page share a
    // single run.
    if (c.page != shown_page) screen = Page(shown_page = c.page);
    EXPECT_TRUE(HasTextAt(screen, c.row, c.column, c.text)) << "page " << c.page;
  }
}

TEST(HamTalk, TheExampleCallFollowsToAllAmateursOnTheSameRow) {
  const std::string row = testing::TextAt(Page(2), 8, 3, 77);
  const std::size_t example = row.find("EX: CQ CQ CQ DE QQ0Z K");
  ASSERT_NE(example, std::string::npos) << row;
  // "To All Amateurs." is 16 characters long, and the row is read from where it starts. All
  // between it and the example must be blank, but the example's own column is left open.
  EXPECT_EQ(row.substr(16, example - 16), Blanks(static_cast<int>(example) - 16));
}

TEST(HamTalk, TheTwoUnderscoresStandExactlyOverTheAROfTheRowBelow) {
  const TextScreen page = Page(2);
  // Both rows are cut from column 2, so equal positions in the two strings are equal columns on
  // the screen.
  const std::string bar_row = page.Text(19, 2, 79);
  const std::string ar_row = page.Text(20, 2, 79);
  const std::size_t bar = bar_row.find_last_not_of(' ');
  const std::size_t ar = ar_row.find_last_not_of(' ');
  // On an empty row the search gives npos, and the substr calls below would throw instead of
  // failing the check.
  ASSERT_NE(bar, std::string::npos);
  EXPECT_EQ(bar_row.substr(bar - 1, 2), "__");
  EXPECT_EQ(ar_row.substr(ar - 1, 2), "AR");
  EXPECT_EQ(bar, ar);
  // The bar stands apart from the teaching text before it.
  EXPECT_EQ(bar_row.substr(bar - 3, 2), "  ");
}

TEST(HamTalk, PagesOneToFiveHaveTheTitleAndPageSixHasNone) {
  for (int page = 1; page <= 6; ++page) {
    const TextScreen screen = Page(page);
    if (page < 6) {
      EXPECT_TRUE(HasTextAt(screen, 2, 36, "Ham Talk")) << "page " << page;
      EXPECT_TRUE(testing::RowsBlank(screen, 2, 2, 2, 35)) << "page " << page;
    } else {
      // Without a title the whole row inside the frame is blank, not just the part before column
      // 36.
      EXPECT_TRUE(testing::RowsBlank(screen, 2, 2, 2, 79));
    }
  }
}

TEST(HamTalk, EveryPageStaysInsideItsFrameAboveTheContinuePrompt) {
  for (int page = 1; page <= 6; ++page) {
    const TextScreen screen = Page(page);
    EXPECT_TRUE(HasTextAt(screen, 1, 1, "╔")) << "page " << page;
    EXPECT_TRUE(HasTextAt(screen, 1, 80, "╗")) << "page " << page;
    // The sides run down to row 22, which also holds the prompt; row 23 is the bottom edge, and
    // rows 24 and 25 lie outside the frame.
    for (int row = 2; row <= 22; ++row) {
      EXPECT_TRUE(HasTextAt(screen, row, 1, "║")) << "page " << page;
      EXPECT_TRUE(HasTextAt(screen, row, 80, "║")) << "page " << page;
    }
    EXPECT_TRUE(HasTextAt(screen, 23, 1, "╚")) << "page " << page;
    EXPECT_TRUE(HasTextAt(screen, 22, 27, "F1 KEY TO CONTINUE")) << "page " << page;
    EXPECT_TRUE(testing::RowsBlank(screen, 3, 3, 2, 79)) << "page " << page;
    EXPECT_TRUE(testing::RowsBlank(screen, 24, 25)) << "page " << page;
  }
}

TEST(HamTalk, OnlyF1TurnsThePage) {
  TestRig rig;
  rig.vm.PressChar(kEnter);
  rig.vm.PressChar(kEscape);
  rig.vm.PressF(2);
  rig.vm.Type("q ");
  rig.vm.PressArrow(kDownArrow);
  ASSERT_TRUE(rig.RunUntilIdle(HamTalk));
  EXPECT_TRUE(HasTextAt(rig.screen(), 4, 9, "The Newcommer To Code"));
  // The other keys were read and dropped while page 1 stayed; keys still waiting would mean they
  // had never been tried.
  EXPECT_FALSE(rig.vm.KeysLeft());
}

TEST(HamTalk, EndsAfterTheSixthPage) {
  TestRig rig;
  // Six presses turn five pages and then end the lesson from the sixth, so Run returns without
  // waiting for idle.
  for (int i = 0; i < 6; ++i) rig.vm.PressF(1);
  rig.vm.Type("x");
  rig.Run(HamTalk);
  EXPECT_TRUE(rig.vm.KeysLeft());  // the key after the sixth F1 is left to the menu
  // The lesson leaves its last page standing when it returns.
  EXPECT_TRUE(HasTextAt(rig.screen(), 4, 2, "The QSO Ends..."));
}

}  // namespace
}  // namespace veka
