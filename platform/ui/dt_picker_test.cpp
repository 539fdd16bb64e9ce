// A date typed into a date chooser as a clerk used to a Windows date picker
// types it: part by part, with or without separators, with the arrows, and
// what the chooser refuses.
#include "platform/ui/dt_picker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/text_box.h"
#include "testing/ui_fixture.h"

namespace tds::ui {
namespace {

class FrmDates : public Form {
  public:
    FrmDates() : Form("frmDates") {
        dtpRetired.CheckBox(true);
        dtpRetired.Format(3);
        dtpRetired.CustomFormat("dd '(Day)' / MM '(Mon)' / yyyy");
        dtpRetired.Value(vb::null);
    }
    DTPicker dtpDate{this, "dtpDate"};
    TextBox txtNext{this, "txtNext"};
    DTPicker dtpRetired{this, "dtpRetired"};
};

class DatePickerTypingTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        form = std::make_unique<FrmDates>();
        form->Show();
    }
    void TearDown() override {
        form.reset();
        UiFixture::TearDown();
    }
    // Keys into the chooser: digits and separators typed as they stand, and
    // L R H E U D the arrows Left and Right, Home, End, Up and Down, A
    // Ctrl+A, T Tab.
    static void keys(DTPicker& d, const std::string& script) {
        for (char k : script) {
            switch (k) {
                case 'L':
                    d.pressKey(vbKeyLeft);
                    break;
                case 'R':
                    d.pressKey(vbKeyRight);
                    break;
                case 'H':
                    d.pressKey(vbKeyHome);
                    break;
                case 'E':
                    d.pressKey(vbKeyEnd);
                    break;
                case 'U':
                    d.pressKey(vbKeyUp);
                    break;
                case 'D':
                    d.pressKey(vbKeyDown);
                    break;
                case 'A':
                    d.pressKey('A', vbCtrlMask);
                    break;
                case 'T':
                    d.pressKey(vbKeyTab);
                    break;
                default:
                    d.typeText(std::string(1, k));
            }
        }
    }
    std::unique_ptr<FrmDates> form;
};

// Each way of typing a date, over the date the chooser holds: the date it
// then holds, what it says (nothing, or the start of its message) and
// whether Tab left it.
TEST_F(DatePickerTypingTest, EachWayOfTypingGivesTheDateTyped) {
    struct Case {
        const char* start;
        const char* keys;
        const char* date;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"15/04/2015", "15062016T", "15/06/2016", ""},
        {"15/04/2015", "15/06/2016T", "15/06/2016", ""},
        {"15/04/2015", "15-06-2016T", "15/06/2016", ""},
        {"15/04/2015", "15.06.2016T", "15/06/2016", ""},
        // A part that could take a second digit waits for the separator.
        {"15/04/2015", "1/6/2016T", "01/06/2016", ""},
        // Right after a part filled itself is the move it made already.
        {"15/04/2015", "31R03R2016T", "31/03/2016", ""},
        // The parts chosen with the arrows, the year first.
        {"15/04/2015", "RR2016L06LL15T", "15/06/2016", ""},
        {"15/04/2015", "L2016", "15/04/2016", ""},
        {"15/04/2015", "E1999H0102", "01/02/1999", ""},
        // Ctrl+A, then the whole date from its first part.
        {"15/04/2015", "RA15062016T", "15/06/2016", ""},
        // The day and the month may not fit until both are typed.
        {"15/02/2016", "30/04/2016T", "30/04/2016", ""},
        {"31/01/2016", "R02T", "31/01/2016",
         "The date 31/02/2016 cannot be taken here: February 2016 has no day 31"},
        // Up and Down step the part selected; the day goes round its month.
        {"15/04/2015", "RU", "15/05/2015", ""},
        {"01/04/2015", "D", "30/04/2015", ""},
        {"15/04/2015", "EUU", "15/04/2017", ""},
        // Tab takes a part half typed.
        {"15/04/2015", "1T", "01/04/2015", ""},
        // Years no payroll holds are refused as soon as they are typed, and
        // the day and the month taken on the way go with them: the box keeps
        // the whole date it held before the first key.
        {"15/04/2015", "15063201", "15/04/2015",
         "The date 15/06/3201 cannot be taken here: the dates run from 01/01/1900 to 31/12/2099. "
         "The box keeps 15/04/2015."},
        {"15/06/2016", "10/12/1899", "15/06/2016",
         "The date 10/12/1899 cannot be taken here: the dates run from 01/01/1900 to 31/12/2099. "
         "The box keeps 15/06/2016."},
        {"15/06/2016", "29/02/2015T", "15/06/2016",
         "The date 29/02/2015 cannot be taken here: February 2015 has no day 29. "
         "The box keeps 15/06/2016."},
        {"15/04/2015", "1506201T", "15/04/2015", "The date 15/06/201 cannot be taken here"},
        {"15/04/2015", "RUR1899", "15/04/2015", "The date 15/05/1899 cannot be taken here"},
        {"15/04/2015", "E1032", "15/04/2015", "The date 15/04/1032 cannot be taken here"},
        {"15/04/2015", "31/06/2015T", "15/04/2015",
         "The date 31/06/2015 cannot be taken here: June 2015 has no day 31"},
        {"15/04/2015", "15/13/T", "15/04/2015",
         "The date 15/13/2015 cannot be taken here: there is no month 13"},
        // The message quotes the parts as they were typed.
        {"15/04/2015", "00000000", "15/04/2015", "The date 00/00/0000 cannot be taken here"},
        {"17/12/2015", "E05T", "17/12/2015", "The date 17/12/05 cannot be taken here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " then " + c.keys);
        DTPicker& d = form->dtpDate;
        d.Value(*vb::parseDate(c.start));
        d.focus();
        d.selectPart(0);
        const std::size_t shown = driver->msgBoxes().size();
        const std::string keysThen = c.keys;
        keys(d, keysThen);
        EXPECT_EQ(vb::dateText(d.date()), c.date);
        const bool said = driver->msgBoxes().size() > shown;
        if (*c.message) {
            ASSERT_TRUE(said) << "no message";
            EXPECT_EQ(driver->msgBoxes().back().prompt.rfind(c.message, 0), 0u)
                << driver->msgBoxes().back().prompt;
            EXPECT_EQ(d.shownText(), c.date) << "the box shows its date again";
            if (keysThen.back() == 'T') {
                EXPECT_TRUE(d.hasFocus()) << "Tab out of a refused date";
            }
        } else {
            EXPECT_FALSE(said) << driver->msgBoxes().back().prompt;
            if (keysThen.back() == 'T') {
                EXPECT_TRUE(form->txtNext.hasFocus());
            }
        }
    }
}

// Each part typed is taken as it is complete: nothing half typed or
// impossible reaches the chooser.
TEST_F(DatePickerTypingTest, ChangeFiresOnlyForWholeDates) {
    DTPicker& d = form->dtpDate;
    d.Value(*vb::parseDate("15/04/2015"));
    std::vector<std::string> seen;
    d.onChange = [&] { seen.push_back(vb::dateText(d.date())); };
    d.focus();
    keys(d, "31");
    EXPECT_TRUE(seen.empty()) << "31/04/2015 is no date";
    EXPECT_EQ(d.shownText(), "31/04/2015");
    EXPECT_TRUE(d.entryPending());
    keys(d, "0");
    EXPECT_EQ(d.shownText(), "31/0/2015");
    keys(d, "3");
    keys(d, "20");
    EXPECT_EQ(d.shownText(), "31/03/20");
    keys(d, "16");
    EXPECT_EQ(seen, (std::vector<std::string>{"31/03/2015", "31/03/2016"}));
    EXPECT_TRUE(d.entryPending()) << "the entry runs until the chooser is left";
    keys(d, "T");
    EXPECT_FALSE(d.entryPending());
    EXPECT_EQ(seen.size(), 2u);
}

// What a window hears of a refused entry: each part taken on the way, then
// the date it held before, so that what it stores is that date.
TEST_F(DatePickerTypingTest, ARefusedEntryGivesTheWindowItsDateBack) {
    DTPicker& d = form->dtpDate;
    d.Value(*vb::parseDate("15/06/2016"));
    std::vector<std::string> seen;
    d.onChange = [&] { seen.push_back(vb::dateText(d.date())); };
    d.focus();
    d.selectPart(0);
    keys(d, "10/12/1899");
    EXPECT_EQ(seen, (std::vector<std::string>{"10/06/2016", "10/12/2016", "15/06/2016"}));
    EXPECT_EQ(vb::dateText(d.Value().toDate()), "15/06/2016");
    EXPECT_FALSE(d.entryPending());
    // The next entry starts from the date kept, at its day, and a good one
    // is kept.
    keys(d, "01/01/2000T");
    EXPECT_EQ(vb::dateText(d.date()), "01/01/2000");
    EXPECT_TRUE(form->txtNext.hasFocus());
}

// An entry ends where the person leaves the chooser, whichever way: a click
// elsewhere takes it or refuses it as Tab does, and a later entry puts back
// only what it changed.
TEST_F(DatePickerTypingTest, AnEntryEndsWhereThePersonLeavesTheChooser) {
    DTPicker& d = form->dtpDate;
    d.Value(*vb::parseDate("15/06/2016"));
    d.focus();
    d.selectPart(0);
    keys(d, "20/07");
    form->txtNext.click();
    EXPECT_TRUE(form->txtNext.hasFocus());
    EXPECT_EQ(vb::dateText(d.date()), "20/07/2016");
    keys(d, "H31/02");
    const std::size_t shown = driver->msgBoxes().size();
    form->txtNext.click();
    ASSERT_EQ(driver->msgBoxes().size(), shown + 1);
    EXPECT_EQ(driver->msgBoxes().back().prompt,
              "The date 31/02/2016 cannot be taken here: February 2016 has no day 31. The box "
              "keeps 20/07/2016.");
    EXPECT_TRUE(d.hasFocus()) << "a refused entry keeps the focus";
    EXPECT_EQ(vb::dateText(d.date()), "20/07/2016");
}

// Ticking a date of retirement offers today's date with its day selected,
// so a date typed next lands part by part; digits typed while it is
// unticked tick it and start the date, and a refused one unticks it again.
TEST_F(DatePickerTypingTest, TickingStartsTheDateAtItsDay) {
    DTPicker& r = form->dtpRetired;
    r.focus();
    r.Value(*vb::parseDate("01/01/2010"));
    keys(r, "E");
    r.pressKey(vbKeySpace);
    EXPECT_TRUE(r.Value().isNull());
    r.pressKey(vbKeySpace);
    EXPECT_EQ(r.selectedSpan(), (std::pair<int, int>{0, 2})) << "the day, not the year";
    keys(r, "15/06/2016T");
    EXPECT_EQ(vb::dateText(r.Value().toDate()), "15/06/2016");

    r.Value(vb::null);
    r.focus();
    keys(r, "31072016T");
    EXPECT_TRUE(r.checked());
    EXPECT_EQ(vb::dateText(r.Value().toDate()), "31/07/2016");

    r.Value(vb::null);
    r.focus();
    const std::size_t shown = driver->msgBoxes().size();
    keys(r, "31071800");
    ASSERT_EQ(driver->msgBoxes().size(), shown + 1);
    EXPECT_EQ(driver->msgBoxes().back().prompt,
              "The date 31/07/1800 cannot be taken here: the dates run from 01/01/1900 to "
              "31/12/2099.");
    EXPECT_TRUE(r.Value().isNull()) << "the box is unticked again, as it was";
    EXPECT_EQ(r.shownText(), "31 (Day) / 07 (Mon) / 2016") << "the date it held, greyed";
}

// The box shows the parts of the display format with the selected one marked,
// and a chooser that holds no date (an unticked date of retirement) shows
// nothing, not the first day of the date serials; Space ticks it.
TEST_F(DatePickerTypingTest, TheBoxShowsThePartsOfItsFormat) {
    DTPicker& r = form->dtpRetired;
    EXPECT_EQ(r.shownText(), "");
    keys(r, "/");
    EXPECT_TRUE(r.Value().isNull()) << "a separator does not tick it";
    r.pressKey(vbKeySpace);
    EXPECT_TRUE(r.checked()) << "Space ticks it";
    r.Value(vb::DateSerial(2016, 6, 15));
    EXPECT_EQ(r.shownText(), "15 (Day) / 06 (Mon) / 2016");
    EXPECT_EQ(r.selectedSpan(), (std::pair<int, int>{0, 2}));
    keys(r, "1");
    EXPECT_EQ(r.shownText(), "1 (Day) / 06 (Mon) / 2016");
    keys(r, "0/");
    EXPECT_EQ(r.selectedSpan(), (std::pair<int, int>{11, 2}))
        << "the separator typed once the day filled itself is the move it made";
    keys(r, "RR");
    EXPECT_EQ(r.selectedSpan(), (std::pair<int, int>{0, 2})) << "Right goes round";
    r.selectPartAt(12);
    EXPECT_EQ(r.selectedSpan(), (std::pair<int, int>{11, 2}));
    keys(r, "A");
    EXPECT_EQ(r.selectedSpan(), (std::pair<int, int>{0, 26}));
    EXPECT_EQ(vb::dateText(r.date()), "10/06/2016");
}

}  // namespace
}  // namespace tds::ui
