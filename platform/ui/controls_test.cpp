// What the controls do when code sets them and when a person uses them.
#include "platform/ui/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/os/clock.h"
#include "platform/ui/form.h"
#include "platform/ui/headless_driver.h"
#include "testing/ui_fixture.h"
#include "testing/vb_error_number.h"

namespace tds::ui {
namespace {

using tds::testing::vbErrorNumber;

// One form with a control of nearly every kind. The members are built before the constructor's
// body runs, so the body can already set their properties and put the options into the frame.
class FrmEntry : public Form {
  public:
    FrmEntry() : Form("frmEntry") {
        // Makes cboType a pick-only list, while cboBank keeps its default style and takes free
        // text; the two combo tests rest on that difference.
        cboType.Style(ComboBox::vbComboDropdownList);
        lstMonths.Style(1);
        fraMode.Caption("Mode");
        // An option's group is its container. optA and optB share the frame, while optOutside and
        // the four quarters stay on the form and make a second group.
        optA.Container(&fraMode);
        optB.Container(&fraMode);
        optB.Value(true);
        dtpDate.CheckBox(true);
        // The ">" raises letters and takes no place itself, so the entry has 5 + 4 + 1 = 10
        // places.
        mskPan.Mask(">?????####?");
        // Positions count the slashes as well: the day is at 0, the month at 3 and the year at 6,
        // which the selections in the paste and typing cases use.
        mskDate.Mask("##/##/####");
    }
    TextBox txtAmount{this, "txtAmount"};
    ComboBox cboType{this, "cboType"};
    ComboBox cboBank{this, "cboBank"};
    ListBox lstMonths{this, "lstMonths"};
    CheckBox chkMail{this, "chkMail"};
    Frame fraMode{this, "fraMode"};
    OptionButton optA{this, "optA"};
    OptionButton optB{this, "optB"};
    OptionButton optOutside{this, "optOutside"};
    ControlArray<OptionButton> optQuarter{this, "optQuarter", 4};
    DTPicker dtpDate{this, "dtpDate"};
    MaskEdBox mskPan{this, "mskPan"};
    MaskEdBox mskDate{this, "mskDate"};
    RichTextBox rtbPage{this, "rtbPage"};
    Timer tmrPoll{this, "tmrPoll"};
};

class ControlsTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        form = std::make_unique<FrmEntry>();
        form->Show();
    }
    void TearDown() override {
        // The form goes before the fixture it was shown under, the reverse of the order in SetUp.
        form.reset();
        UiFixture::TearDown();
    }
    // The masked date holding `text`, focused, with `length` characters
    // from `start` selected, for a person to type or paste over.
    MaskEdBox& dateSelected(const char* text, int start, int length) {
        MaskEdBox& date = form->mskDate;
        date.Text(text);
        date.focus();
        // The selection is set last, so that whatever the new text or the focus does to it cannot
        // show in the case under test.
        date.SelStart(start);
        date.SelLength(length);
        return date;
    }
    std::unique_ptr<FrmEntry> form;
};

TEST_F(ControlsTest, ChangeFiresWhenCodeChangesTheText) {
    auto& t = form->txtAmount;
    int changes = 0;
    t.onChange = [&] { ++changes; };
    t.Text("100");
    t.Text("100");  // no change, no event
    t.Text("");
    EXPECT_EQ(changes, 2);
    t.Text("12345");
    t.SelStart(1);
    t.SelLength(2);
    EXPECT_EQ(t.SelText(), "23");
    // Positions start at 0, so two characters from 1 are "23", and one character put in their
    // place leaves four. The new text and this replacement bring the count from 2 to 4.
    t.SelText("x");
    EXPECT_EQ(t.Text(), "1x45");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(vbErrorNumber([&] { t.SelStart(-1); }), 380);
}

TEST_F(ControlsTest, TypingGoesThroughKeyPressWhichMayChangeOrSwallowEachKey) {
    auto& t = form->txtAmount;
    int changes = 0;
    t.onChange = [&] { ++changes; };
    // The usual numeric-only box that also upper-cases letters.
    t.onKeyPress = [](int& key) {
        // The swallowing comes first: once the key is 0 it fails the range test below, so nothing
        // turns it into a letter again.
        if (key == 'x') key = 0;
        if (key >= 'a' && key <= 'z') key -= 32;
    };
    t.MaxLength(5);
    // Five keys get in (1, 2, a, b, 3) and each raises a Change. The swallowed x and the 4 past
    // MaxLength raise none, hence 5.
    t.typeText("1x2ab34");
    EXPECT_EQ(t.Text(), "12AB3") << "x swallowed, letters raised, MaxLength stops the rest";
    EXPECT_EQ(changes, 5);
    t.pressKey(vbKeyBack);
    EXPECT_EQ(t.Text(), "12AB");
    // Home puts the caret before the 1, so Delete takes the character after the caret, where
    // Backspace took the one before it.
    t.pressKey(vbKeyHome);
    t.pressKey(vbKeyDelete);
    EXPECT_EQ(t.Text(), "2AB");
    t.Locked(true);
    t.typeText("9");
    t.pressKey(vbKeyBack);
    EXPECT_EQ(t.Text(), "2AB");
    t.Locked(false);
    t.enterText("");
    EXPECT_EQ(t.Text(), "");
}

TEST_F(ControlsTest, CheckBoxClickFiresForCodeAndPersonAndValuesAreChecked) {
    auto& c = form->chkMail;
    std::vector<int> seen;
    // The handler reads the value back, so the list also shows that the new value is already in
    // place when Click fires.
    c.onClick = [&] { seen.push_back(c.Value()); };
    c.Value(vbChecked);
    c.Value(vbChecked);
    c.click();
    c.Value(vbGrayed);
    // A click on a grayed box clears it rather than ticking it. Of the five calls only the
    // repeated vbChecked leaves no entry.
    c.click();
    EXPECT_EQ(seen, (std::vector<int>{vbChecked, vbUnchecked, vbGrayed, vbUnchecked}));
    EXPECT_EQ(vbErrorNumber([&] { c.Value(3); }), 380);
}

TEST_F(ControlsTest, OptionButtonsOfOneContainerExcludeEachOther) {
    EXPECT_TRUE(form->optB.Value());
    form->optOutside.Value(true);  // another container: the frame's group is untouched
    EXPECT_TRUE(form->optB.Value());
    int clicks = 0;
    form->optA.onClick = [&] { ++clicks; };
    form->optA.click();
    // Choosing the option that is already chosen raises no second Click, so the count below stays
    // 1.
    form->optA.Value(true);
    EXPECT_TRUE(form->optA.Value());
    EXPECT_FALSE(form->optB.Value());
    EXPECT_TRUE(form->optOutside.Value());
    EXPECT_EQ(clicks, 1);
}

// The options of a frame are one Tab stop, the chosen one (the first while
// none is); the arrows move to the next or previous option, wrapping, and
// choose it; Tab then leaves the group.
TEST_F(ControlsTest, AnOptionGroupIsOneTabStopAndTheArrowsChooseInIt) {
    FrmEntry& f = *form;
    // The frame's group (optA, optB chosen) and the form's (optOutside and
    // the quarters, none chosen).
    std::vector<Control*> visited;
    f.txtAmount.focus();
    // Twenty presses outnumber the form's controls, so the focus gets right round whatever is a
    // stop. Some stops are met twice, which is why the checks ask for more than 0 and not for
    // exactly 1.
    for (int i = 0; i < 20; ++i) {
        f.tab();
        visited.push_back(f.ActiveControl());
    }
    auto count = [&](const Control& c) { return std::count(visited.begin(), visited.end(), &c); };
    EXPECT_GT(count(f.optB), 0) << "the chosen option is the group's stop";
    EXPECT_EQ(count(f.optA), 0);
    EXPECT_GT(count(f.optOutside), 0) << "none chosen: the first";
    EXPECT_EQ(count(f.optQuarter[0]), 0);

    int clicks = 0;
    f.optA.onClick = [&] { ++clicks; };
    f.optB.focus();
    f.optB.pressKey(vbKeyDown);  // past the last: the first again
    EXPECT_EQ(f.ActiveControl(), &f.optA);
    EXPECT_TRUE(f.optA.Value());
    EXPECT_FALSE(f.optB.Value());
    EXPECT_EQ(clicks, 1);
    // The group's stop moves with the choice: optA takes it over as soon as the arrow chooses it.
    EXPECT_TRUE(f.optA.tabStopNow());
    EXPECT_FALSE(f.optB.tabStopNow());
    // Left from the first option wraps to the last, the mirror of Down above.
    f.optA.pressKey(vbKeyLeft);
    EXPECT_TRUE(f.optB.Value());
    f.tab();
    EXPECT_NE(f.ActiveControl(), &f.optA) << "Tab leaves the group";
}

TEST_F(ControlsTest, ControlArrayHandlersReceiveTheIndex) {
    std::vector<int> clicked;
    form->optQuarter.connect(&OptionButton::onClick, [&](int index) { clicked.push_back(index); });
    form->optQuarter[2].click();
    // Choosing by code raises Click just as a person's click does. It also takes the choice from
    // quarter 2, since the quarters are one group.
    form->optQuarter[0].Value(true);
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
    EXPECT_FALSE(form->optQuarter[2].Value());
    // A control is found by name without regard to letter case, together with its index in the
    // array.
    EXPECT_EQ(&form->control<OptionButton>("optquarter", 3), &form->optQuarter[3]);
    // Four elements have the indexes 0 to 3, so 4 is the first one that does not exist.
    EXPECT_EQ(vbErrorNumber([&] { form->optQuarter[4]; }), 340);
}

TEST_F(ControlsTest, DropDownListChoosesItemsOnly) {
    auto& c = form->cboType;
    int clicks = 0;
    c.onClick = [&] { ++clicks; };
    c.AddItem("Salary");
    c.AddItem("Arrears");
    c.ItemData(1, 42);
    c.Text("salary");  // letter case ignored
    EXPECT_EQ(c.ListIndex(), 0);
    EXPECT_EQ(c.Text(), "Salary");
    // An unlisted text is an error in a pick-only list, and the choice of "Salary" stands. With
    // two items, index 2 is likewise one too far.
    EXPECT_EQ(vbErrorNumber([&] { c.Text("Bonus"); }), 383);
    EXPECT_EQ(vbErrorNumber([&] { c.ListIndex(2); }), 380);
    EXPECT_EQ(vbErrorNumber([&] { c.ItemData(5); }), 381);
    // Reading the text of an item that is not there gives an empty string, unlike ItemData above,
    // which raises an error.
    EXPECT_EQ(c.List(7), "");
    c.userSelect("Arrears");
    EXPECT_EQ(c.ItemData(c.ListIndex()), 42);
    // One Click came from setting the text and one from the person's choice; the refused calls in
    // between raised none.
    EXPECT_EQ(clicks, 2);
    EXPECT_THROW(c.typeText("x"), ScriptError);
    // "Arrears" was chosen at index 1. Removing the item before it moves it to 0, and the index
    // follows the item.
    c.RemoveItem(0);
    EXPECT_EQ(c.ListIndex(), 0) << "the chosen item keeps being chosen";
    c.RemoveItem(0);
    EXPECT_EQ(c.ListIndex(), -1);
    EXPECT_EQ(c.Text(), "");
}

TEST_F(ControlsTest, EditableComboTakesAnyTextAndSortedAddsInOrder) {
    auto& c = form->cboBank;
    c.Sorted(true);
    // The order ignores letter case: by character codes "axis" would come after "State Bank".
    // "Canara", added last, lands between them, so NewIndex is 1.
    for (const char* bank : {"State Bank", "axis", "Canara"}) c.AddItem(bank);
    EXPECT_EQ(c.List(0), "axis");
    EXPECT_EQ(c.List(2), "State Bank");
    EXPECT_EQ(c.NewIndex(), 1);
    int changes = 0;
    c.onChange = [&] { ++changes; };
    c.Text("Other bank");
    EXPECT_EQ(c.ListIndex(), -1);
    // Six letters give six Changes on top of the one from Text. Emptying the old text first adds
    // none of its own.
    c.enterText("canara");
    EXPECT_EQ(c.ListIndex(), 1) << "typing an item's text finds it";
    EXPECT_EQ(changes, 1 + 6) << "one Change per keystroke";
    c.ListIndex(2);
    EXPECT_EQ(c.Text(), "State Bank");
}

TEST_F(ControlsTest, ListBoxItemCheckFiresOnlyForAPersonsTick) {
    auto& l = form->lstMonths;
    for (const char* m : {"April", "May", "June"}) l.AddItem(m);
    std::vector<int> checks;
    int clicks = 0;
    l.onItemCheck = [&](int& item) { checks.push_back(item); };
    l.onClick = [&] { ++clicks; };
    // A tick set by code raises Click but not ItemCheck, so a handler that ticks items cannot set
    // off its own event.
    l.Selected(1, true);
    EXPECT_TRUE(checks.empty());
    EXPECT_EQ(clicks, 1);
    l.userCheck(2, true);
    l.userCheck(2, true);  // already ticked: nothing happens
    EXPECT_EQ(checks, (std::vector<int>{2}));
    // The code's tick on "May" and the person's tick on "June" count alike.
    EXPECT_EQ(l.SelCount(), 2);
    EXPECT_EQ(vbErrorNumber([&] { l.Selected(3); }), 381);
}

TEST_F(ControlsTest, DatePickerWithTickBoxIsNullWhileUnticked) {
    auto& d = form->dtpDate;
    int changes = 0;
    d.onChange = [&] { ++changes; };
    vb::Date march{42460};
    d.Value(march);
    ASSERT_TRUE(d.Value().isDate());
    d.Value(vb::null);
    EXPECT_TRUE(d.Value().isNull());
    EXPECT_EQ(d.date(), march) << "the date shown stays";
    d.userTick(true);
    EXPECT_TRUE(d.Value().isDate());
    // The new bound lies below the date held, which stays. The pick below it is refused before
    // anything changes, so the three Changes are the date, the null and the tick.
    d.MinDate(vb::Date{42000});
    EXPECT_THROW(d.userPick(vb::Date{41000}), ScriptError);
    EXPECT_EQ(changes, 3);
    // Without a tick box there is no state that could stand for null, so setting null is an
    // invalid value.
    DTPicker plain(nullptr, "plain");
    EXPECT_EQ(vbErrorNumber([&] { plain.Value(vb::null); }), 380);
}

TEST_F(ControlsTest, ADatePickerThatNeverHeldADateOffersTodayWhenTicked) {
    // The fixed clock reads noon (the .5), so the check below also shows that only the day is
    // offered, without the time.
    os::setClock([] { return vb::Date{42700.5}; });
    auto& d = form->dtpDate;
    d.Value(vb::null);
    d.userTick(true);
    // Taken off before the assertions, so that a failing ASSERT cannot leave the fixed clock to
    // the tests that follow.
    os::setClock({});
    ASSERT_TRUE(d.Value().isDate());
    EXPECT_EQ(d.date(), vb::Date{42700}) << "not the serials' first day, 30/12/1899";
}

TEST_F(ControlsTest, MaskedEditAcceptsOnlyWhatTheMaskAllows) {
    auto& pan = form->mskPan;
    EXPECT_EQ(pan.Text(), "__________");
    EXPECT_EQ(vbErrorNumber([&] { pan.Text("abcde1234"); }), 380) << "too short";
    EXPECT_EQ(vbErrorNumber([&] { pan.Text("abcd11234f"); }), 380) << "a digit in a letter's place";
    pan.Text("abcde1234f");
    EXPECT_EQ(pan.Text(), "ABCDE1234F");
    pan.enterText("ab1cde9876z");  // the 1 finds no place that takes it
    EXPECT_EQ(pan.Text(), "ABCDE9876Z");

    auto& date = form->mskDate;
    int changes = 0;
    date.onChange = [&] { ++changes; };
    // The changes add up to 9: three digits here, one for Backspace, four for "0304" and one for
    // emptying the text.
    date.typeText("12/0");
    EXPECT_EQ(date.Text(), "12/0_/____");
    // ClipText leaves out the literals and the empty places.
    EXPECT_EQ(date.ClipText(), "120");
    date.pressKey(vbKeyBack);
    EXPECT_EQ(date.Text(), "12/__/____");
    date.typeText("0304");
    EXPECT_EQ(date.Text(), "12/03/04__") << "typing steps over the literal";
    date.Text("");
    EXPECT_EQ(date.Text(), "__/__/____");
    EXPECT_EQ(changes, 9) << "one per place filled or emptied, none for stepping over \"/\"";
}

// Typed over a selection (the whole entry, as Tab or Ctrl+A leaves it, or a
// part of it), a masked date takes the digits from the selection's first
// place; Backspace over a selection empties its places.
TEST_F(ControlsTest, AMaskedDateTakesWhatIsTypedOverItsSelection) {
    auto& date = form->mskDate;
    struct Case {
        const char* before;
        int selStart, selLength;
        const char* typed;
        const char* after;
    };
    // In the last case the selection covers the month, the slash and the year: those six digits
    // go, the 1 takes the month's first place and the day stays.
    const Case cases[] = {
        {"", 0, 10, "15062015", "15/06/2015"},    {"15/06/2015", 0, 10, "01072015", "01/07/2015"},
        {"15/06/2015", 0, 10, "3", "3_/__/____"}, {"15/06/2015", 3, 2, "09", "15/09/2015"},
        {"15/06/2015", 3, 7, "1", "15/1_/____"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " typed over with " + c.typed);
        dateSelected(c.before, c.selStart, c.selLength).typeText(c.typed);
        EXPECT_EQ(date.Text(), c.after);
        EXPECT_EQ(date.SelLength(), 0);
    }
    // A key no place takes is refused: the entry and its selection stay.
    dateSelected("15/06/2015", 0, 10).typeText("a");
    EXPECT_EQ(date.Text(), "15/06/2015");
    EXPECT_EQ(date.SelLength(), 10);
    date.Text("15/06/2015");
    date.SelStart(0);
    date.SelLength(10);
    // With everything selected one Backspace empties all eight places, not just the last, and the
    // caret goes to the front.
    date.pressKey(vbKeyBack);
    EXPECT_EQ(date.Text(), "__/__/____");
    EXPECT_EQ(date.SelStart(), 0);
}

// A paste into a masked date goes through the rule typing goes through:
// over the selection, each character into the next place that takes it,
// literals stepped over, the rest refused; an empty paste (a cut) empties
// the selection. A paste raises no KeyPress, and a locked box takes none.
TEST_F(ControlsTest, AMaskedDateTakesAPasteAsItTakesTypedDigits) {
    auto& date = form->mskDate;
    int keys = 0;
    date.onKeyPress = [&](int&) { ++keys; };
    struct Case {
        const char* before;
        int selStart, selLength;
        const char* pasted;
        const char* after;
    };
    // In "1a5-06" the a and the dash fit no place and are dropped, leaving 1, 5, 0 and 6. The line
    // end after "2016" is dropped in the same way.
    const Case cases[] = {
        {"", 0, 10, "15/06/2015", "15/06/2015"},
        {"15/06/2015", 0, 10, "01072015", "01/07/2015"},
        {"15/06/2015", 3, 2, "09", "15/09/2015"},
        {"", 0, 0, "1a5-06", "15/06/____"},
        {"15/06/2015", 0, 10, "", "__/__/____"},
        {"15/06/2015", 6, 4, "2016\n", "15/06/2016"},
        // A text with nothing the mask takes is refused whole.
        {"15/06/2015", 0, 10, "abc", "15/06/2015"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " pasted over with " + c.pasted);
        dateSelected(c.before, c.selStart, c.selLength).paste(c.pasted);
        EXPECT_EQ(date.Text(), c.after);
    }
    EXPECT_EQ(keys, 0);
    date.Locked(true);
    // The lock holds off the paste but not code: the helper still sets the text, which is why 2016
    // and not the 2015 of the last case is expected.
    dateSelected("15/06/2016", 0, 10).paste("01012016");
    EXPECT_EQ(date.Text(), "15/06/2016");
}

TEST(RichText, PlainTextOfADocumentSkipsTablesAndDecodesCharacters) {
    std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\generator Writer;}\\f0\\fs20 Emp Code {\\cf1 E0042}\\par\n"
        "Caf\\'e9\\tab \\u8377?100 \\{x\\}\\line end}";
    // The literal is split before "100" because a hex escape takes every hex digit that follows
    // it.
    EXPECT_EQ(rtfToPlainText(rtf),
              "Emp Code E0042\r\nCaf\xC3\xA9\t\xE2\x82\xB9"
              "100 {x}\r\nend");
}

TEST(RichText, PlainTextSurvivesTheRoundTrip) {
    // Holds what the format must escape or encode: braces, a backslash, a line end, a tab and a
    // character outside ASCII.
    std::string text = "Line {1}\\\r\nTab\there \xE2\x82\xB9 5";
    EXPECT_EQ(rtfToPlainText(plainTextToRtf(text)), text);
}

TEST(RichText, MalformedDocumentsGiveWhatCouldBeRead) {
    for (std::string bad :
         {std::string("{\\rtf1 abc"), std::string("}}}x{{{"), std::string("\\"),
          std::string("{\\rtf1 \\'4"), std::string("{\\rtf1 \\u99999999999999999?z}"),
          std::string(100000, '{') + "deep"}) {
        EXPECT_NO_THROW(rtfToPlainText(bad)) << bad.substr(0, 20);
    }
    // Reading must not depend on how deep the groups go: a reader calling itself for each brace
    // could run out of stack here.
    EXPECT_EQ(rtfToPlainText(std::string(100000, '{') + "deep"), "deep");
}

TEST_F(ControlsTest, RichTextBoxKeepsTextAndDocumentTogether) {
    auto& r = form->rtbPage;
    int changes = 0;
    r.onChange = [&] { ++changes; };
    r.TextRTF("{\\rtf1 Emp Code {\\cf1 E7}}");
    EXPECT_EQ(r.Text(), "Emp Code E7");
    // Find ignores letter case, gives the position counted from 0 ("Emp " is four characters) and
    // selects what it found.
    EXPECT_EQ(r.Find("code"), 4);
    EXPECT_EQ(r.SelLength(), 4);
    // A text that does not begin as a document is taken as plain text.
    r.TextRTF("not a document");
    EXPECT_EQ(r.Text(), "not a document");
    EXPECT_EQ(changes, 2);

    // The random seed and the control's address go into the name, to keep runs side by side out of
    // each other's folder.
    auto dir = std::filesystem::temp_directory_path() /
               ("ui_rtb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + std::to_string(reinterpret_cast<std::uintptr_t>(&r)));
    std::filesystem::create_directories(dir);
    auto file = dir / "page 1.rtf";
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // LoadFile reads it.
    std::ofstream(file) << "{\\rtf1 From {\\b file}}";
    r.LoadFile(file.string());
    EXPECT_EQ(r.Text(), "From file");
    EXPECT_EQ(vbErrorNumber([&] { r.LoadFile((dir / "missing.rtf").string()); }), 75);
    std::filesystem::remove_all(dir);
}

TEST_F(ControlsTest, TimersTickOnlyWhileRunningAndTheirErrorsAreShown) {
    int ticks = 0;
    form->tmrPoll.onTimer = [&] {
        // The second tick fails. The error must end as a prompt and not leave fireTimers, or the
        // test would stop there.
        if (++ticks == 2) throw vb::VbError(10053, "Connection aborted");
    };
    driver->fireTimers();
    EXPECT_EQ(ticks, 0) << "no interval, no ticks";
    form->tmrPoll.Interval(10);
    driver->fireTimers();
    driver->fireTimers();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(
        prompts(),
        (std::vector<std::string>{
            "Connection aborted.\n\nWhat was asked was not finished; the window stays open."}));
    // The interval is still set, so it is Enabled alone that stops the third tick.
    form->tmrPoll.Enabled(false);
    driver->fireTimers();
    EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace tds::ui
