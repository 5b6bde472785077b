/*
 * Shows the screens of the lesson one after another, each held until F1. The screens are plain
 * data: a page has a left column and a list of lines, and each line has a row and a shift from
 * that column. HamTalk sets the order and ShowPage turns one page into print calls. The pages are
 * built during static initialization, so HamTalk must not be called from another file's
 * initializers.
 */
#include "ham/ham_talk.h"

#include <string_view>
#include <vector>

#include "core/frame.h"

namespace veka {

namespace {

constexpr int kTitleRow = 2;
constexpr int kTitleColumn = 36;

// A piece of text rather than a whole row: two lines may share a row, as the bar and the sentence
// at row 19 of the calling page do. The text is only a view, so its characters must outlive the
// page, as string literals do.
struct Line {
  int row;
  int offset;  // columns right of the page's own column
  std::string_view text;
};

// The vector lets pages differ in length, but it also keeps them from being constexpr, so they are
// const objects built at run time.
struct Page {
  int column;
  bool titled;
  // A row left out of the list gets no print call, which is how the gaps between paragraphs are
  // made.
  std::vector<Line> lines;
};

// Letters sent as one character are written in brackets here, but many books bar them instead;
// the page shows both, with the bar standing on the row above the letters it covers.
constexpr std::string_view kBarredLine =
    "So Sometimes You May Hear ... DE QQ0Z QQ0Z (AR) K. AR Is Often Shown As  AR";
// The line has 75 characters and ends in AR, so those two letters start at offset 73. From the
// calling page's column 3, bar and letters both take columns 76 and 77. The sentence may be
// reworded freely as long as it still ends in the two barred letters.
constexpr int kBarOffset = static_cast<int>(kBarredLine.size()) - 2;

// The longest line, at row 12, has 63 characters, so from column 9 it ends at column 71.
const Page kIntroductionPage = {
    9,
    true,
    {
        {4, 0, "The Newcommer To Code Is Sure To Be Confused When"},
        {5, 0, "He First Listens To Two Amateurs Talking To Each Other."},
        {6, 0, "Hams Have Special Terms Of Their Own, And Since Every"},
        {7, 0, "Letter Takes Time To Send, They Abbreviate Almost"},
        {8, 0, "Everything So That They Can Say A Lot In A Short Time."},
        {9, 0, "A Whole Sentence May Come Down To A Few Letters!"},
        {10, 0, "Don't Let That Scare You Off. The Next Screens Will Guide"},
        {11, 0, "You Through A Typical Conversation, Which Hams Call A QSO,"},
        {12, 0, "From The First Call To The Last Goodbye, As You Will Hear It On"},
        {13, 0, "The Code Bands."},
    },
};

// The text at row 19 ends at column 26, well short of the bar, so the order of those two entries
// does not matter. If rows are moved, the bar must stay just above kBarredLine.
const Page kCallingPage = {
    3,
    true,
    {
        {4, 0, "The First Thing You Will Want To Do Is To Tune "},
        {5, 0, "Across The Band And Listen For A Station Calling CQ. CQ Is The"},
        {6, 0, "General Call: It Is Sent By Someone Who Would Like To Talk With"},
        {7, 0, "Anyone Who Hears It, So It Means This Is A Call"},
        {8, 0, "To All Amateurs.          EX: CQ CQ CQ DE QQ0Z K"},
        {9, 0, "CQ Is Usually Sent A Few Times, So That Anyone Tuning By Will"},
        {10, 0, "Catch It. A Station Looking For Other Countries Calls CQ DX, And"},
        {11, 0, "During A Contest You Will Hear CQ TEST. DE Means FROM, And It Is"},
        {12, 0, "Followed By The Call Letters Of The Station That Is Calling,"},
        {13, 0, "Which In The USA Are Assigned By The FCC. K Means Finished, Go"},
        {14, 0, "Ahead. Many Stations End With (AR), Sent As .-.-. , Meaning End"},
        {15, 0, "Of Message, As In ... DE QQ0Z QQ0Z (AR) K."},
        {16, 0, "Some Characters Are Two Letters Sent Together With No Space"},
        {17, 0, "Between Them. This Course Writes Such Letters Inside Brackets,"},
        {18, 0, "Like (AR). Other Books Draw A Bar Over The Letters Instead, And"},
        {19, 0, "Write Them Side By Side:"},
        {19, kBarOffset, "__"},
        {20, 0, kBarredLine},
        {21, 0, "Whichever Way It Is Written, It Sounds Just The Same On The Air."},
    },
};

// The words before the first QQ1KXV at row 8 take 32 characters with their blanks, so offset 32
// puts rows 9 to 11 right under it, at column 34. Rewording that start means changing the three
// offsets too.
const Page kAnswerPage = {
    2,
    true,
    {
        {4, 0, "Someone Might Answer:           QQ0Z QQ0Z DE QQ1KXV QQ1KXV KN"},
        {5, 0, "KN Is Like K, Go Ahead, But It Means That Only The Station Called"},
        {6, 0, "Should Answer; Everyone Else Please Stand By. The Two Stations"},
        {7, 0, "Are Now In Contact, And The QSO Begins."},
        {8, 0, "The First Station Answers Back  QQ1KXV DE QQ0Z TNX FER CALL OM"},
        {9, 32, "UR RST IS 5NN 5NN QTH IS Pittsburgh, PA"},
        {10, 32, "NAME IS AL AL AL."},
        {11, 32, "SO HW COPY? QQ1KXV DE QQ0Z KN"},
        {12, 0, "TNX FER CALL Means Thanks For The Call. FER Is Sent For FOR Because"},
        {13, 0, "E Is Shorter And Easier To Send Than O. OM Means Old Man, What Hams"},
        {14, 0, "Call Any Male Operator, Young Or Old, And You May Hear OB (Old Boy)"},
        {15, 0, "Too. There Are Abbreviations For The Women Operators As Well."},
        {16, 0, "If The Person Is A Single Female, YL Is Used.  Married Females "},
        {17, 0, "Are Refered To As XLY (YL Is Young Lady.) "},
        {18, 0, "RST Is The Report: Readability 1-5, Strength 1-9, Tone 1-9; 599 Is"},
        {19, 0, "Sent As 5NN, N Standing For Nine. In Plain Words: You Are 599, My"},
        {20, 0, "QTH (Location) PITTSBURGH PA, MY NAME IS AL. SO HOW DO YOU COPY ME?"},
    },
};

const Page kReplyPage = {
    2,
    true,
    {
        {4, 0, "Then The Other Station Makes A Similar Transmission."},
        {5, 19, "QQ0Z DE QQ1KXV R R R FB. SOLID COPY AL"},
        {6, 19, "UR 599 599 QTH PITTSBURGH ALSO. NAME IS DON"},
        {7, 19, "RIG IS HOMEBREW, ANT IS A NEW BEAM."},
        {8, 19, "AT FIRST I THOUGHT U WERE DX HI HI, SO BK TO U"},
        {10, 0, "R Means Received: Everything Sent Was Copied In Full. UR Means Your."},
        {11, 0, "DX Means Distance, A Station Far Away Or In Another Country. HI Is"},
        {12, 0, "The Way Hams Laugh In Code, And HI HI Is A Good Chuckle. SO BK TO U"},
        {13, 0, "Means So, Back To You, Handing The Conversation Over Again."},
        {14, 0, "Notice That Each Transmission Is Kept Short. Signals Rise And Fall"},
        {15, 0, "On Their Way, And When They Fade (QSB) A Long Transmission May Be"},
        {16, 0, "Lost Halfway Through. Short Turns Let Each Station Ask For What It"},
        {17, 0, "Missed, And Keep The QSO Going."},
    },
};

// The transmission at row 8 has 61 characters: with offset 15 it starts at column 17 and ends at
// column 77, which leaves little room for a larger offset.
const Page kContinuesPage = {
    2,
    true,
    {
        {4, 0, "The QSO Continues..."},
        {5, 15, "BK GA DON. FB ON UR RIG ES NEW ANT."},
        {6, 15, "RIG HERE IS HOMEBREW ALSO (BT) ANT IS DIPOLE UP 30 FT."},
        {7, 15, "(AS) ... SORRY ABT THAT MY XYL JUST CALLED ME FOR DINNER."},
        {8, 15, "WILL HAVE TO QRT,  TNX AGN FER QSO, BCNU 73 QQ1KXV DE QQ0Z KN"},
        {10, 0, "BK Means Back To You. Once Both Stations Know Who Is Who, The Calls"},
        {11, 0, "Are Often Left Out And A Quick BK Is Enough To Hand Over."},
        {12, 0, "GA Means Go Ahead, And Also Good Afternoon, Just As GM Is Good"},
        {13, 0, "Morning And GN Is Good Night. FB Means Fine Business, That Is Fine"},
        {14, 0, "Or Great, And ES Means And."},
        {15, 0, "(BT), Sent As -...- , Is The Double Dash, Written As = . It Takes"},
        {16, 0, "The Place Of A Period, Or Marks A Pause While The Sender Thinks."},
        {17, 0, "(AS), Sent As .-... , Means Wait, Please Stand By A Moment."},
        {18, 0, "QRT Means I Must Stop Sending And Shut Down The Station."},
        {19, 0, "TNX AGN FER QSO Is Thanks Again For The Contact."},
        {20, 0, "BCNU Means Be Seeing You, And CUL Means See You Later; One Or The"},
        {21, 0, "Other Ends Almost Every QSO."},
    },
};

// The one page without the heading; its text still starts at row 4 like the others.
const Page kEndsPage = {
    2,
    false,
    {
        {4, 0, "The QSO Ends..."},
        {5, 15, "BK OK AL FB ON DINNER, HOPE TO CU AGN ON THE BAND"},
        {6, 15, "TNX QSO ES 73 73 QQ0Z DE QQ1KXV (SK)"},
        {8, 0, "In Plain Words: Back To You. OK Al, Fine Business On Dinner, Hope To"},
        {9, 0, "See You Again On The Band. Thanks For The QSO And Best Regards, To"},
        {10, 0, "QQ0Z From QQ1KXV, End Of Contact."},
        {12, 0, "73 Means Best Regards, And Is Often Sent Twice. 88 Means Love And"},
        {13, 0, "Kisses, So Save That One For Your YL Or Your XYL!"},
        {14, 0, "(SK), Sent As ...-.- , Marks The End Of The Contact. After It Each"},
        {15, 0, "Station Is Free To Listen For Someone Else Or To Call CQ Again."},
        {16, 0, "Many Hams Also Send A Final I (..), Sometimes Two Of Them, As A"},
        {17, 0, "Friendly Last Wave, And The Other Station Often Answers The Same."},
        {19, 0, "Well That's It, An Example Of A FINE BUSINESS QSO!"},
    },
};
void ShowPage(App& app, const Page& page) {
  // The frame is drawn anew for each page and before its text, so that the text goes on top of it.
  DrawFrame(app);
  if (page.titled) app.services.PrintAt(kTitleRow, kTitleColumn, "Ham Talk");
  for (const Line& line : page.lines) {
    app.services.PrintAt(line.row, page.column + line.offset, line.text);
  }
  ShowContinuePrompt(app);
  WaitForF1(app);
}

}  // namespace

void HamTalk(App& app) {
  // The list holds pointers because a list of Page values would copy each page with its vector.
  // The order is that of the conversation, and later pages use terms explained earlier. Nothing
  // here ends the loop early, so F1 leads to the next page, not out of the lesson.
  for (const Page* page : {&kIntroductionPage, &kCallingPage, &kAnswerPage, &kReplyPage,
                           &kContinuesPage, &kEndsPage}) {
    ShowPage(app, *page);
  }
}

}  // namespace veka
