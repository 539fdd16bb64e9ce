// The desktop frontend on a private X server: windows drawn from the model,
// a person's keys and clicks reaching the model, message and input boxes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/report/viewer/viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/driver_fixture_test.h"
#include "platform/ui/qt/keyboard_return.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/ui/qt/testkit_support.h"
#include "platform/ui/tree_view.h"
#include "testing/read_back.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;
using kit::Step;

// A window of every kind of control, none given a place: the frontend lays
// it out.
class FrmEveryKind : public Form {
  public:
    FrmEveryKind() : Form("FrmEveryKind") {
        Caption("Every kind");
        lblName.Caption("&Name");
        cmbKind.Style(ComboBox::vbComboDropdownList);
        fraMode.Caption("Mode");
        optA.Container(&fraMode);
        optB.Container(&fraMode);
        optA.Caption("Projected");
        optB.Caption("Actual");
        chkMail.Caption("&Email");
        lstHeads.Style(1);
        lvwEmployees.addColumn("code", "Code");
        lvwEmployees.addColumn("name", "Name", 2400);
        tvwTree.Checkboxes(false);
        mskPan.Mask(">?????####?");
        picStrip.Align(vbAlignBottom);
        bar.Container(&picStrip);
        bar.Max(10);
        cmdOk.Caption("&OK");
        cmdOk.Default(true);
        cmdCancel.Caption("Cancel");
        cmdCancel.Cancel(true);
        cmdCancel.onClick = [this] { Unload(); };
        onLoad = [this] {
            txtName.Text("Asha");
            cmbKind.AddItem("Monthly");
            cmbKind.AddItem("Yearly");
            cmbKind.ListIndex(1);
            optA.Value(true);
            lstHeads.AddItem("Basic");
            lstHeads.AddItem("HRA");
            lstHeads.Selected(1, true);
            lvwEmployees.addItem("E1", "E001").SubItems(1, "Asha Rao");
            tvwTree.addRoot("r", "Heads");
            tvwTree.add("r", tvwChild, "b", "Basic");
            tvwTree.node("r").Expanded(true);
            dtpDate.Value(vb::DateSerial(2016, 3, 31));
            rtbNote.Text("A note");
            bar.Value(4);
        };
    }
    Label lblName{this, "lblName"};
    TextBox txtName{this, "txtName"};
    ComboBox cmbKind{this, "cmbKind"};
    Frame fraMode{this, "fraMode"};
    OptionButton optA{this, "optA"};
    OptionButton optB{this, "optB"};
    CheckBox chkMail{this, "chkMail"};
    ListBox lstHeads{this, "lstHeads"};
    ListView lvwEmployees{this, "lvwEmployees"};
    TreeView tvwTree{this, "tvwTree"};
    DTPicker dtpDate{this, "dtpDate"};
    MaskEdBox mskPan{this, "mskPan"};
    RichTextBox rtbNote{this, "rtbNote"};
    PictureBox picStrip{this, "picStrip"};
    ProgressBar bar{this, "bar"};
    CommandButton cmdOk{this, "cmdOk"};
    CommandButton cmdCancel{this, "cmdCancel"};
};

// A window the model places itself, in twips.
class FrmPlaced : public Form {
  public:
    FrmPlaced() : Form("FrmPlaced") {
        Caption("Placed");
        Width(6000);
        Height(3000);
        lblCode.Caption("Code");
        lblCode.Move(240, 240, 1200, 300);
        txtCode.Move(1560, 240, 2400, 300);
        cmdClose.Caption("Close");
        cmdClose.Cancel(true);
        cmdClose.Move(4440, 1800, 1200, 375);
        cmdClose.onClick = [this] { Unload(); };
    }
    Label lblCode{this, "lblCode"};
    TextBox txtCode{this, "txtCode"};
    CommandButton cmdClose{this, "cmdClose"};
};

// A small entry window: a name, an amount that takes digits only, a save
// that asks first.
class FrmEntry : public Form {
  public:
    FrmEntry() : Form("FrmEntry") {
        Caption("Entry");
        lblName.Caption("&Name");
        txtName.MaxLength(10);
        lblAmount.Caption("&Amount");
        cmdSave.Caption("&Save");
        cmdSave.Default(true);
        cmdCancel.Caption("Cancel");
        cmdCancel.Cancel(true);
        cmdCancel.CausesValidation(false);
        txtName.onChange = [this] { ++nameChanges; };
        txtName.onKeyDown = [this](int& key, int) {
            if (key == vbKeyF2) {
                ++f2Presses;
                key = 0;
            }
        };
        txtAmount.onKeyPress = [](int& ascii) {
            if (ascii >= 32 && (ascii < '0' || ascii > '9')) ascii = 0;
        };
        txtAmount.onValidate = [this](bool& cancel) {
            cancel = refuseEmptyAmount && txtAmount.Text().empty();
        };
        cmdSave.onClick = [this] {
            if (MsgBox("Save " + txtName.Text() + "?", vbYesNo + vbQuestion, "Save") == vbYes) {
                saved = txtName.Text() + "/" + txtAmount.Text();
                lblStatus.Caption("Saved " + txtName.Text());
            }
        };
        cmdCancel.onClick = [this] {
            cancelled = true;
            Unload();
        };
    }
    Label lblName{this, "lblName"};
    TextBox txtName{this, "txtName"};
    Label lblAmount{this, "lblAmount"};
    TextBox txtAmount{this, "txtAmount"};
    Label lblStatus{this, "lblStatus"};
    CommandButton cmdSave{this, "cmdSave"};
    CommandButton cmdCancel{this, "cmdCancel"};
    int nameChanges = 0;
    int f2Presses = 0;
    bool refuseEmptyAmount = false;
    bool cancelled = false;
    std::string saved;
};

class QtFrontendTest : public DriverTest {
  protected:
    // Where a test leaves its screenshots (the build's screenshot folder).
    static std::string screenshot(const std::string& name) {
        const char* dir = std::getenv("TDS_SCREENSHOTS");
        std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(folder);
        return (folder / (name + ".png")).string();
    }
    static Step now(std::string what, std::function<void()> act) {
        return Step{std::move(what), {}, std::move(act)};
    }
};

// The caption a control of the model should show, "" for kinds without one.
std::string captionOf(const Control& c) {
    if (auto* x = dynamic_cast<const Label*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const CommandButton*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const CheckBox*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const OptionButton*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const Frame*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const TextBox*>(&c)) return x->Text();
    return {};
}

TEST(QtFrontendUnits, TwipsAndCaptions) {
    struct Case {
        double twips, dpi;
        int pixels;
    } cases[] = {{1440, 96, 96}, {15, 96, 1}, {4800, 120, 400}, {0, 96, 0}, {-1440, 96, -96}};
    for (const auto& c : cases) EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips;
    EXPECT_EQ(shownCaption("&Process Projection"), "Process Projection");
    EXPECT_EQ(shownCaption("Tax && Cess"), "Tax & Cess");
    EXPECT_EQ(shownCaption("&&&x"), "&x");
    EXPECT_EQ(shownCaption("Close&"), "Close");
}

TEST_F(QtFrontendTest, EveryKindOfControlHasAVisibleWidgetWithItsCaption) {
    FrmEveryKind form;
    std::string failure = kit::runScript(
        {when(
            "the window is up", [&] { return kit::windowReady(form); },
            [&] {
                EXPECT_TRUE(kit::grab(&form, screenshot("every_kind")));
                EXPECT_EQ(kit::windowTitle(form), "Every kind");
                const auto [width, height] = kit::windowSize(form);
                std::vector<std::pair<const Control*, kit::WidgetView>> placed;
                for (Control* c : form.controls()) {
                    SCOPED_TRACE(c->Name());
                    auto view = kit::widgetOf(form, *c);
                    ASSERT_TRUE(view.has_value());
                    EXPECT_TRUE(view->visible);
                    EXPECT_GT(view->width, 4);
                    EXPECT_GT(view->height, 4);
                    EXPECT_TRUE(view->textFits);
                    EXPECT_FALSE(view->unknownKind);
                    EXPECT_GE(view->x, 0);
                    EXPECT_GE(view->y, 0);
                    EXPECT_LE(view->x + view->width, width);
                    EXPECT_LE(view->y + view->height, height);
                    const std::string caption = captionOf(*c);
                    if (!caption.empty()) {
                        EXPECT_EQ(shownCaption(view->text), shownCaption(caption));
                    }
                    if (c->Container() == nullptr && c != &form.picStrip)
                        placed.emplace_back(c, *view);
                }
                // Laid out by the frontend: no two controls of the form on top of each other.
                for (std::size_t i = 0; i < placed.size(); ++i)
                    for (std::size_t j = i + 1; j < placed.size(); ++j) {
                        const auto& a = placed[i].second;
                        const auto& b = placed[j].second;
                        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                                           a.y + a.height <= b.y || b.y + b.height <= a.y;
                        EXPECT_TRUE(apart)
                            << placed[i].first->Name() << " overlaps " << placed[j].first->Name();
                    }
                EXPECT_EQ(kit::widgetOf(form, form.cmbKind)->text, "Yearly");
                EXPECT_EQ(kit::widgetOf(form, form.dtpDate)->text, "31/03/2016");
                EXPECT_EQ(kit::widgetOf(form, form.rtbNote)->text, "A note");
                EXPECT_EQ(kit::widgetOf(form, form.mskPan)->text, form.mskPan.Text());
                EXPECT_EQ(kit::widgetOf(form, form.lblName)->text,
                          "&Name");  // drawn with its access key
                kit::pressKey(vbKeyEscape);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(form.Loaded());
}

TEST_F(QtFrontendTest, ModelPlacesBecomePixels) {
    FrmPlaced form;
    std::string failure =
        kit::runScript({when(
                           "the window is up", [&] { return kit::windowReady(form); },
                           [&] {
                               // The private X server runs at 96 dots per inch: 15 twips a pixel.
                               auto code = kit::widgetOf(form, form.txtCode);
                               ASSERT_TRUE(code);
                               EXPECT_EQ(code->x, 104);
                               EXPECT_EQ(code->y, 16);
                               EXPECT_EQ(code->width, 160);
                               EXPECT_EQ(code->height, 20);
                               auto close = kit::widgetOf(form, form.cmdClose);
                               EXPECT_EQ(close->x, 296);
                               EXPECT_EQ(close->y, 120);
                               EXPECT_EQ(kit::windowSize(form), std::make_pair(400 - 8, 200 - 30));
                               // A place changed in code moves the widget at the next redraw.
                               form.txtCode.Left(1800);
                               DoEvents();
                               EXPECT_EQ(kit::widgetOf(form, form.txtCode)->x, 120);
                               kit::click(form, form.cmdClose);
                           })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(form.Loaded());
}

TEST_F(QtFrontendTest, ScriptedEntryTypesClicksAndAnswersTheQuestion) {
    FrmEntry form;
    std::string failure = kit::runScript(
        {when(
             "the window is up", [&] { return kit::windowReady(form); },
             [&] {
                 EXPECT_EQ(kit::focusedControl(form), &form.txtName);
                 kit::typeText("Asha");
                 kit::pressKey(vbKeyTab);
                 kit::typeText("12x3");  // the x is swallowed by KeyPress
                 EXPECT_EQ(form.txtName.Text(), "Asha");
                 EXPECT_EQ(form.txtAmount.Text(), "123");
                 EXPECT_EQ(kit::widgetOf(form, form.txtAmount)->text, "123");
             }),
         now("click Save", [&] { kit::click(form, form.cmdSave); }),
         when(
             "the question is up", [] { return kit::messageBox().has_value(); },
             [&] {
                 auto box = kit::messageBox();
                 EXPECT_EQ(box->title, "Save");
                 EXPECT_EQ(box->text, "Save Asha?");
                 EXPECT_EQ(box->icon, "question");
                 EXPECT_EQ(box->buttons, (std::vector<std::string>{"&Yes", "&No"}));
                 EXPECT_EQ(box->defaultButton, "&Yes");
                 EXPECT_TRUE(kit::grab(nullptr, screenshot("entry_question")));
                 kit::clickDialogButton("&Yes");
             }),
         when(
             "the window says it saved",
             [&] { return kit::widgetOf(form, form.lblStatus)->text == "Saved Asha"; },
             [&] {
                 EXPECT_EQ(form.saved, "Asha/123");
                 EXPECT_TRUE(kit::grab(&form, screenshot("entry_saved")));
                 kit::pressKey(vbKeyEscape);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(form.cancelled);
    EXPECT_EQ(form.nameChanges, 4);  // one Change per typed character, none from redraws
}

TEST_F(QtFrontendTest, KeyboardOnlyUse) {
    FrmEntry form;
    form.refuseEmptyAmount = true;
    std::string failure = kit::runScript(
        {when(
             "the window is up", [&] { return kit::windowReady(form); },
             [&] {
                 // KeyDown may swallow a key; Change fires only for what reaches the box.
                 kit::pressKey(vbKeyF2);
                 EXPECT_EQ(form.f2Presses, 1);
                 // Tab order is the model's; a Validate that cancels keeps the focus.
                 kit::pressKey(vbKeyTab);
                 EXPECT_EQ(kit::focusedControl(form), &form.txtAmount);
                 EXPECT_EQ(form.ActiveControl(), &form.txtAmount);
                 kit::pressKey(vbKeyTab);
                 EXPECT_EQ(kit::focusedControl(form), &form.txtAmount);
                 EXPECT_EQ(form.ActiveControl(), &form.txtAmount);
                 kit::typeText("7");
                 kit::pressKey(vbKeyTab);
                 EXPECT_EQ(kit::focusedControl(form), &form.cmdSave);
                 kit::pressKey(vbKeyTab, vbShiftMask);
                 EXPECT_EQ(kit::focusedControl(form), &form.txtAmount);
                 // A label's access key moves to the box after it.
                 kit::pressAlt('n');
                 EXPECT_EQ(kit::focusedControl(form), &form.txtName);
                 kit::typeText("Ravi");
                 // Enter in a box presses the Default button.
                 kit::pressKey(vbKeyReturn);
             }),
         when(
             "Enter asked the question", [] { return kit::messageBox().has_value(); },
             [] { kit::pressKey(vbKeyReturn); }),  // Enter: the default answer, Yes
         when(
             "saved", [&] { return !form.saved.empty(); },
             [&] {
                 EXPECT_EQ(form.saved, "Ravi/7");
                 form.saved.clear();
                 kit::pressAlt('s');  // the button's access key
             }),
         when(
             "Alt+S asked the question", [] { return kit::messageBox().has_value(); },
             [] { kit::clickDialogButton("&No"); }),
         when(
             "the question is gone", [] { return !kit::messageBox().has_value(); },
             [&] {
                 EXPECT_EQ(form.saved, "");
                 kit::pressKey(vbKeyEscape);  // Escape presses Cancel, which skips Validate
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(form.cancelled);
    EXPECT_FALSE(form.Loaded());
}

// On an X server without a window manager nobody gives a window the keyboard
// when a person clicks in it: the frontend does. The keyboard taken from the
// window (as another program's window would take it), a click on Amount and
// a figure typed: the figure is in Amount, and Escape closes the window. Under
// a window manager the manager gives it, so there the keyboard stays.
TEST_F(QtFrontendTest, AClickGivesTheKeyboardToTheWindowItLandsIn) {
    FrmEntry form;
    std::string amount;
    const bool bare = !windowManagerRuns();
    std::string failure = kit::runScript(
        {when(
             "the window is up", [&] { return kit::windowReady(form); },
             [&] {
                 if (!bare) return;
                 xcb_connection_t* c =
                     qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
                 xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
                 xcb_flush(c);
             }),
         when(
             "the keyboard has left the window",
             [&] {
                 return !bare || (!kit::detail::windowWithKeyboard() &&
                                  QApplication::activeWindow() == nullptr);
             },
             [&] {
                 kit::click(form, form.txtAmount);
                 kit::typeText("5");
                 amount = form.txtAmount.Text();
                 kit::pressKey(vbKeyEscape);
             }),
         when("Escape closed the window", [&] { return !form.Loaded(); })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(amount, "5");
    EXPECT_TRUE(form.cancelled);
}

// Ctrl+A reaches a box as a keyboard sends it, the control character and no
// "a": in the amount that takes figures only, it selects the amount for the
// figures typed next to replace, and the box's KeyPress hears only those.
TEST_F(QtFrontendTest, CtrlASelectsAllEvenWhereLettersAreRefused) {
    FrmEntry form;
    std::string heard;
    form.txtAmount.onKeyPress = [&heard](int& ascii) {
        heard += static_cast<char>(ascii);
        if (ascii >= 32 && (ascii < '0' || ascii > '9')) ascii = 0;
    };
    std::string failure =
        kit::runScript({when(
                           "the window is up", [&] { return kit::windowReady(form); },
                           [&] {
                               kit::pressAlt('a');
                               kit::typeText("34");
                               kit::pressKey('A', vbCtrlMask);
                               kit::typeText("12");
                               EXPECT_EQ(form.txtAmount.Text(), "12");
                               EXPECT_EQ(kit::widgetOf(form, form.txtAmount)->text, "12");
                               kit::pressKey(vbKeyEscape);
                           })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(heard, "3412");
}

// Typing over a selected value replaces it, whether the selection came from
// the Tab that entered the box or from code that selected a refused value.
TEST_F(QtFrontendTest, TypingOverASelectedValueReplacesIt) {
    class FrmMargins : public Form {
      public:
        FrmMargins() : Form("FrmMargins") {
            Width(4440);
            Height(1665);
            txtTop.Move(1350, 90, 1215, 300);
            txtLeft.Move(1350, 480, 1215, 300);
            txtLeft.MaxLength(8);
            cmdCheck.Caption("Check");
            cmdCheck.Move(3240, 90, 1125, 375);
            // A value refused: selected and focused, for the person to type over.
            cmdCheck.onClick = [this] {
                txtLeft.SelStart(0);
                txtLeft.SelLength(static_cast<int>(txtLeft.Text().size()));
                txtLeft.SetFocus();
            };
            onLoad = [this] {
                txtTop.Text("0.5");
                txtLeft.Text("0.5");
            };
        }
        TextBox txtTop{this, "txtTop"};
        TextBox txtLeft{this, "txtLeft"};
        CommandButton cmdCheck{this, "cmdCheck"};
    } form;
    std::string failure = kit::runScript(
        {when(
             "the window is up", [&] { return kit::windowReady(form); },
             [&] {
                 kit::pressKey(vbKeyTab);
                 kit::typeText("1");
                 EXPECT_EQ(form.txtLeft.Text(), "1");
                 EXPECT_EQ(kit::widgetOf(form, form.txtLeft)->text, "1");
                 kit::click(form, form.cmdCheck);
             }),
         when(
             "the refused value has the focus",
             [&] { return kit::windowReady(form) && form.ActiveControl() == &form.txtLeft; },
             [&] {
                 kit::typeText("2.25");
                 EXPECT_EQ(form.txtLeft.Text(), "2.25");
                 EXPECT_EQ(form.txtTop.Text(), "0.5");
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

TEST_F(QtFrontendTest, MessageBoxesShowTheModelsButtonsIconsAndTitles) {
    struct Case {
        int style;
        std::vector<std::string> buttons;
        std::string icon, defaultButton;
        int key;  // pressed to answer (0: click `click`)
        std::string click;
        MsgBoxResult answer;
    } cases[] = {
        {vbOKOnly + vbCritical, {"OK"}, "critical", "OK", vbKeyEscape, "", vbOK},
        {vbYesNoCancel + vbExclamation + vbDefaultButton2,
         {"&Yes", "&No", "Cancel"},
         "warning",
         "&No",
         vbKeyReturn,
         "",
         vbNo},
        {vbYesNoCancel + vbInformation,
         {"&Yes", "&No", "Cancel"},
         "information",
         "&Yes",
         vbKeyEscape,
         "",
         vbCancel},
        {vbAbortRetryIgnore, {"&Abort", "&Retry", "&Ignore"}, "", "&Abort", 0, "&Retry", vbRetry},
        // A Yes/No question cannot be escaped: Escape does nothing, then No is clicked.
        {vbYesNo + vbQuestion, {"&Yes", "&No"}, "question", "&Yes", vbKeyEscape, "&No", vbNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        MsgBoxResult answer = vbOK;
        std::string failure =
            kit::runScript({when(
                               "the box is up", [] { return kit::messageBox().has_value(); },
                               [&] {
                                   auto box = kit::messageBox();
                                   EXPECT_EQ(box->title, "Kestrum");
                                   EXPECT_EQ(box->text, "Proceed?");
                                   EXPECT_EQ(box->buttons, c.buttons);
                                   EXPECT_EQ(box->icon, c.icon);
                                   EXPECT_EQ(box->defaultButton, c.defaultButton);
                                   if (c.key) kit::pressKey(c.key);
                                   if (!c.click.empty() && kit::messageBox())
                                       kit::clickDialogButton(c.click);
                               })},
                           [&] { answer = MsgBox("Proceed?", c.style, "Kestrum"); });
        EXPECT_EQ(failure, "");
        EXPECT_EQ(answer, c.answer);
    }
}

// The message box in front, with where it and its buttons stand on the screen.
struct ShownBox {
    QMessageBox* box = nullptr;
    QRect screen, frame;
    std::map<std::string, QRect> buttons;  // by caption, in screen pixels
};

ShownBox shownBox() {
    ShownBox v;
    v.box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!v.box) return v;
    v.screen = v.box->screen()->availableGeometry();
    v.frame = v.box->frameGeometry();
    for (QAbstractButton* b : v.box->buttons())
        if (b->isVisible())
            v.buttons[b->text().toStdString()] = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    return v;
}

// A message of two thousand lines, or of one line of two thousand ids,
// fits a 1280 x 800 screen: the box shows what fits and how many lines
// more there are, keeps the whole text under "Show Details..." (which fits
// too when opened), and its OK is on the screen, where a click answers it.
TEST_F(QtFrontendTest, AMessageOfTwoThousandLinesFitsTheScreenAndItsOkIsInReach) {
    std::string lines, ids = "Not written: ";
    for (int i = 1; i <= 2000; ++i) {
        lines += "The certificate of E" + std::to_string(i) + " could not be written.";
        if (i < 2000) lines += "\n";
        ids += "E" + std::to_string(i) + (i < 2000 ? ", " : ".");
    }
    const std::string summary = "0 certificate file(s) written, 2000 failed, in /srv/f16.\n" + ids;
    for (const std::string& prompt : {lines, summary}) {
        SCOPED_TRACE(prompt.substr(0, 40));
        auto fits = [](const ShownBox& v) {
            EXPECT_TRUE(v.screen.contains(v.frame)) << v.frame.height();
            EXPECT_LE(v.frame.width(), 1280);
            EXPECT_LE(v.frame.height(), 800);
            ASSERT_EQ(v.buttons.count("OK"), 1u);
            EXPECT_TRUE(v.screen.contains(v.buttons.at("OK")));
            EXPECT_TRUE(v.frame.contains(v.buttons.at("OK")));
        };
        MsgBoxResult answer = vbCancel;
        int detailsHeight = 0;
        std::string failure = kit::runScript(
            {when(
                 "the box is up", [] { return kit::messageBox().has_value(); },
                 [&] {
                     const ShownBox v = shownBox();
                     fits(v);
                     EXPECT_TRUE(v.box->detailedText().toStdString() == prompt);
                     const std::string shown = kit::messageBox()->text;
                     EXPECT_NE(shown.find("not shown here in full"), std::string::npos) << shown;
                     EXPECT_EQ(shown.substr(0, 20), prompt.substr(0, 20));
                     detailsHeight = v.frame.height();

                     kit::clickDialogButton("Show Details...");
                 }),
             when(
                 "the whole text is shown",
                 [&] { return shownBox().frame.height() > detailsHeight; },
                 [&] {
                     fits(shownBox());
                     kit::clickDialogButton("OK");
                 })},
            [&] { answer = MsgBox(prompt, vbOKOnly + vbCritical, "Kestrum"); });
        EXPECT_EQ(failure, "");
        EXPECT_EQ(answer, vbOK);
    }
}

// A message that names a file deep in folders (the import's refusal of a
// workbook) has a word wider than the box: it wraps at the path's folders,
// the whole of it shown on the lines below and none of it cut at the box's
// edge.
TEST_F(QtFrontendTest, ALongFolderPathInAMessageWrapsWhole) {
    // A folder name wider than the box can grow (the screen less 480 pixels).
    const std::string path =
        "/srv/payroll/declarations_received_from_the_employees_of_demo_engineering_works_for_"
        "the_assessment_year_2016-17_final_version_checked_by_accounts_and_signed/"
        "declarations.xls";
    const std::string prompt = "The file " + path +
                               " cannot be read as an Excel workbook: it is damaged (a sector "
                               "chain runs in a circle)";
    MsgBoxResult answer = vbCancel;
    std::string failure = kit::runScript(
        {when(
            "the box is up", [] { return kit::messageBox().has_value(); },
            [&] {
                const ShownBox v = shownBox();
                EXPECT_TRUE(v.screen.contains(v.frame));
                auto* label = v.box->findChild<QLabel*>("qt_msgbox_label");
                ASSERT_NE(label, nullptr);
                // Every line of the text within the label: nothing runs past its edge.
                const QRect needed = QFontMetrics(label->font())
                                         .boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                       Qt::TextWordWrap, label->text());
                EXPECT_LE(needed.width(), label->width());
                EXPECT_LE(needed.height(), label->height());
                EXPECT_EQ(label->text().remove(QChar(0x200B)).toStdString(), prompt);
                kit::clickDialogButton("OK");
            })},
        [&] { answer = MsgBox(prompt, vbOKOnly + vbCritical, "Declarations"); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(answer, vbOK);
}

TEST_F(QtFrontendTest, InputBoxGivesTheTextOrNothing) {
    std::string first, second;
    std::string failure =
        kit::runScript({when(
                            "the first box is up", [] { return kit::frontDialog() == "InputBox"; },
                            [] {
                                kit::setInputText("E007");
                                kit::clickDialogButton("OK");
                            }),
                        when(
                            "the second box is up", [] { return kit::frontDialog() == "InputBox"; },
                            [] { kit::pressKey(vbKeyEscape); })},
                       [&] {
                           first = InputBox("Employee code", "Find", "E001");
                           second = InputBox("Employee code", "Find", "E001");
                       });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(first, "E007");
    EXPECT_EQ(second, "");
}

TEST_F(QtFrontendTest, FileDialogsPrinterChoiceAndTheBusyPointer) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("kestrum-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "return.xls") << "x";
    std::optional<std::string> opened, saved, patterned, exported, printer;
    bool busy = false, busyAfter = true;
    const mode_t oldMask = ::umask(022);
    std::string failure = kit::runScript(
        {when(
             "the open dialog is up", [] { return kit::fileDialog().has_value(); },
             [&] {
                 auto d = kit::fileDialog();
                 EXPECT_EQ(d->title, "Open the return");
                 EXPECT_EQ(d->filters,
                           (std::vector<std::string>{"Excel Files (*.xls)", "All Files (*.*)"}));
                 EXPECT_EQ(d->folder, folder.string());
                 kit::acceptFileDialog("return.xls");
             }),
         when(
             "the save dialog is up", [] { return kit::fileDialog().has_value(); },
             [] { kit::pressKey(vbKeyEscape); }),
         // A filter that is a pattern alone offers that pattern, not every file.
         when(
             "the open dialog of a pattern alone is up",
             [] { return kit::fileDialog().has_value(); },
             [&] {
                 EXPECT_EQ(kit::fileDialog()->filters, std::vector<std::string>{"*.xls"});
                 kit::acceptFileDialog("return.xls");
             }),
         // The type chosen decides the name's extension.
         when(
             "the export dialog is up", [] { return kit::fileDialog().has_value(); },
             [] {
                 EXPECT_TRUE(kit::chooseFileType("Rich Text Format"));
                 kit::acceptFileDialog("report");
             }),
         // Choosing the printer is a set-up with OK, not a print.
         when(
             "the printer set-up is up", [] { return kit::frontDialog() == "PrintSetupDialog"; },
             [] {
                 const std::vector<std::string> buttons = kit::dialogButtons();
                 EXPECT_NE(std::find(buttons.begin(), buttons.end(), "OK"), buttons.end());
                 EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Cancel"), buttons.end());
                 EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "Print"), buttons.end());
                 EXPECT_EQ(QApplication::activeModalWidget()->windowTitle(), "Print Setup");
                 kit::pressKey(vbKeyEscape);
             })},
        [&] {
            opened = userInterface().openFile({"Open the return",
                                               "Excel Files (*.xls)|*.xls|All Files (*.*)|*.*",
                                               folder.string(), ""});
            saved = userInterface().saveFile(
                {"Save the return", "Text (*.txt)|*.txt", folder.string(), "a.txt"});
            patterned = userInterface().openFile({"Declarations", "*.xls", folder.string(), ""});
            exported = userInterface().saveFile(
                {"Export", "Portable Document Format (*.pdf)|*.pdf|Rich Text Format (*.rtf)|*.rtf",
                 folder.string(), ""});
            printer = userInterface().choosePrinter();
            userInterface().setMousePointer(vbHourglass);
            busy = kit::busyPointer();
            userInterface().setMousePointer(vbDefault);
            busyAfter = kit::busyPointer();
        });
    ::umask(oldMask);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(opened, (folder / "return.xls").string());
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_EQ(patterned, (folder / "return.xls").string());
    EXPECT_EQ(exported, (folder / "report.rtf").string());
    // What the toolkit's dialog kept of the folders opened is the user's
    // alone, whatever the umask.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string kept =
        (config && *config == '/' ? std::string(config)
                                  : std::string(std::getenv("HOME")) + "/.config") +
        "/QtProject.conf";
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0) << kept;
    EXPECT_EQ(info.st_mode & 077, 0u) << kept;
    EXPECT_EQ(printer, std::nullopt);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(busyAfter);
    std::filesystem::remove_all(folder);
}

// Menus (the bar and a pop-up), multi-column lists, the flex grid and an employee grid.
TEST_F(QtFrontendTest, MenusAndMultiColumnLists) {
    class FrmMenus : public Form {
      public:
        FrmMenus() : Form("FrmMenus") {
            Caption("Menus");
            mnuFile.Caption("&File");
            mnuRefresh.Caption("&Refresh");
            mnuSelect.Caption("Select");
            mnuSelect.Visible(false);  // a pop-up only
            mnuAll.Caption("Select &All");
            mnuNone.Caption("Select &None");
            mnuNone.Enabled(false);
            mnuRefresh.onClick = [this] { picked += "refresh;"; };
            mnuAll.onClick = [this] { picked += "all;"; };
            cmdPop.Caption("&Choose");
            cmdPop.onClick = [this] { PopupMenu(mnuSelect, 1440, 720); };
            cboBank.ColumnCount(2);
            cboBank.TextColumn(2);
            lstBanks.ColumnCount(2);
            lstBanks.ColumnWidths("0,100");
            grdHeads.Cols(3);
            grdHeads.Rows(3);
            lstEmployees.Tag("EmpId,Name");
            onLoad = [this] {
                for (auto [code, name] :
                     {std::pair{"B1", "State Bank"}, std::pair{"B2", "Union Bank"}}) {
                    cboBank.AddItem(code);
                    cboBank.List(cboBank.ListCount() - 1, 1, name);
                    lstBanks.AddItem(code);
                    lstBanks.List(lstBanks.ListCount() - 1, 1, name);
                }
                grdHeads.TextMatrix(0, 1, "Head");
                grdHeads.TextMatrix(1, 1, "Basic");
            };
        }
        Menu mnuFile{this, "mnuFile"};
        Menu mnuRefresh{this, "mnuRefresh", &mnuFile};
        Menu mnuSelect{this, "mnuSelect"};
        Menu mnuAll{this, "mnuAll", &mnuSelect};
        Menu mnuNone{this, "mnuNone", &mnuSelect};
        CommandButton cmdPop{this, "cmdPop"};
        FormsComboBox cboBank{this, "cboBank"};
        FormsListBox lstBanks{this, "lstBanks"};
        FlexGrid grdHeads{this, "grdHeads"};
        EmployeeList lstEmployees{this, "lstEmployees"};
        std::string picked;
    } form;
    std::string failure = kit::runScript(
        {when(
             "the window is up", [&] { return kit::windowReady(form); },
             [&] {
                 EXPECT_EQ(kit::menuBarMenus(form), std::vector<std::string>{"&File"});
                 EXPECT_TRUE(kit::chooseMenuBarEntry(form, "&File", "&Refresh"));
                 for (Control* c :
                      {static_cast<Control*>(&form.cboBank), static_cast<Control*>(&form.lstBanks),
                       static_cast<Control*>(&form.grdHeads),
                       static_cast<Control*>(&form.lstEmployees)}) {
                     auto view = kit::widgetOf(form, *c);
                     ASSERT_TRUE(view) << c->Name();
                     EXPECT_TRUE(view->visible) << c->Name();
                     EXPECT_FALSE(view->unknownKind) << c->Name();
                 }
                 kit::clickListItem(form, form.lstBanks, 1);
                 EXPECT_EQ(form.lstBanks.Value(), "B2");
                 EXPECT_TRUE(kit::grab(&form, screenshot("menus_lists")));
                 kit::click(form, form.cmdPop);
             }),
         when(
             "the pop-up is open", [] { return !kit::popupMenuEntries().empty(); },
             [&] {
                 EXPECT_EQ(kit::popupMenuEntries(),
                           (std::vector<std::string>{"Select &All", "Select &None"}));
                 EXPECT_FALSE(kit::choosePopupEntry("Select &None")) << "disabled";
                 EXPECT_TRUE(kit::choosePopupEntry("Select &All"));
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(form.picked, "refresh;all;");
}

// Lists raise ItemCheck for a person's tick only, and clicks choose items.
TEST_F(QtFrontendTest, ListsTellThePersonsTicksAndChoices) {
    class FrmLists : public Form {
      public:
        FrmLists() : Form("FrmLists") {
            lstHeads.Style(1);
            lvwEmployees.Checkboxes(true);
            lvwEmployees.addColumn("c", "Code");
            lvwEmployees.addColumn("n", "Name", 2400);
            lstHeads.onItemCheck = [this](int& item) { headChecks.push_back(item); };
            lvwEmployees.onItemCheck = [this](ListItem& item) {
                employeeChecks.push_back(item.Key());
            };
            lvwEmployees.onItemClick = [this](ListItem& item) { clicked = item.Key(); };
            tvwHeads.onNodeClick = [this](Node& node) { clicked = node.Key(); };
            onLoad = [this] {
                lstHeads.AddItem("Basic");
                lstHeads.AddItem("HRA");
                lstHeads.Selected(0, true);  // in code: no ItemCheck
                lvwEmployees.addItem("E1", "E001").SubItems(1, "Asha Rao");
                lvwEmployees.addItem("E2", "E002").SubItems(1, "Ravi Kumar");
                lvwEmployees.item("E1").Checked(true);
                tvwHeads.addRoot("h", "Heads");
            };
        }
        ListBox lstHeads{this, "lstHeads"};
        ListView lvwEmployees{this, "lvwEmployees"};
        TreeView tvwHeads{this, "tvwHeads"};
        std::vector<int> headChecks;
        std::vector<std::string> employeeChecks;
        std::string clicked;
    } form;
    std::string failure = kit::runScript(
        {when(
            "the lists are up", [&] { return kit::windowReady(form); },
            [&] {
                EXPECT_TRUE(kit::listItemTicked(form, form.lstHeads, 0));
                EXPECT_TRUE(kit::listItemTicked(form, form.lvwEmployees, 0));
                kit::clickListItem(form, form.lstHeads, 1, true);
                EXPECT_TRUE(form.lstHeads.Selected(1));
                kit::clickListItem(form, form.lvwEmployees, 0, true);
                EXPECT_FALSE(form.lvwEmployees.item("E1").Checked());
                kit::clickListItem(form, form.lvwEmployees, 1);
                EXPECT_EQ(form.clicked, "E2");
                EXPECT_EQ(form.lvwEmployees.SelectedItem(), &form.lvwEmployees.item("E2"));
                kit::clickListItem(form, form.tvwHeads, 0);
                EXPECT_EQ(form.clicked, "h");
                // A tick set in code is drawn, and raises nothing.
                form.lvwEmployees.item("E2").Checked(true);
                DoEvents();
                EXPECT_TRUE(kit::listItemTicked(form, form.lvwEmployees, 1));
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(form.headChecks, std::vector<int>{1});
    EXPECT_EQ(form.employeeChecks, std::vector<std::string>{"E1"});
}

// A drop-down list with nothing chosen shows nothing chosen while its list is
// open: the list drops below the box and leaves the box's own text in view,
// so a list left without a choice leaves the box as it was, and a choice made
// in the list is what the box then shows and the model holds.
TEST_F(QtFrontendTest, ADropDownListShowsTheStoredChoiceWhileItIsOpen) {
    class FrmRefund : public Form {
      public:
        FrmRefund() : Form("FrmRefund") {
            cmbPaymentType.Style(ComboBox::vbComboDropdownList);
            cmbPaymentType.Move(1200, 600, 3000, 315);
            onLoad = [this] {
                cmbPaymentType.AddItem("Monthly Salary");
                cmbPaymentType.AddItem("Arrears");
                cmbPaymentType.ListIndex(-1);
            };
        }
        ComboBox cmbPaymentType{this, "cmbPaymentType"};
    } form;
    std::optional<kit::ComboDropDownView> open;
    std::string failure = kit::runScript(
        {when(
             "the window is up", [&] { return kit::windowReady(form); },
             [&] {
                 open = kit::dropComboDown(form, form.cmbPaymentType);
                 kit::pressKey(vbKeyEscape);  // the list closes without a choice
             }),
         when(
             "the list is closed", [&] { return kit::windowReady(form); },
             [&] {
                 EXPECT_EQ(form.cmbPaymentType.ListIndex(), -1);
                 EXPECT_EQ(kit::widgetOf(form, form.cmbPaymentType)->text, "");
                 EXPECT_TRUE(kit::chooseComboItem(form, form.cmbPaymentType, "Arrears"));
                 EXPECT_EQ(form.cmbPaymentType.ListIndex(), 1);
                 EXPECT_EQ(kit::widgetOf(form, form.cmbPaymentType)->text, "Arrears");
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    ASSERT_TRUE(open.has_value()) << "the list did not drop down";
    EXPECT_EQ(open->shown, "");
    // (A pixel of the list's frame may touch the box's.)
    EXPECT_GE(open->list.y, open->box.y + open->box.height - 2)
        << "the list lies over the box, its first item where the box's text stands";
}

// An employee list shows the rows of the recordset it is handed, in the
// columns of its field list (amounts right-aligned where the window says so);
// a click on a row moves the recordset there and raises RowChange.
TEST_F(QtFrontendTest, EmployeeListsDrawTheirRecordsetsRows) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("kestrum-list-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto database = db::Database::Create((folder / "list.db").string());
    database->Execute("CREATE TABLE Emp (EmpId TEXT, Name TEXT, Tax DOUBLE)");
    for (int i = 1; i <= 3; ++i)
        database->Execute("INSERT INTO Emp VALUES (?, ?, ?)", "E" + std::to_string(i),
                          "Employee " + std::to_string(i), i * 1250.0);
    class FrmList : public Form {
      public:
        explicit FrmList(db::Database& db) : Form("FrmList") {
            Width(7200);
            Height(3600);
            lstEmployees.Move(120, 120, 6800, 2600);
            onLoad = [this, &db] {
                lstEmployees.setRecordset(db.OpenRecordset("SELECT * FROM Emp ORDER BY EmpId"));
                lstEmployees.FieldList("EmpId,Name,Tax;900,2400,1200;Emp Code,Name,Tax");
                lstEmployees.column("Tax").alignment = vbRightJustify;
            };
            lstEmployees.onRowChange = [this] {
                changes.push_back(lstEmployees.recordset()["EmpId"].toString());
            };
        }
        EmployeeList lstEmployees{this, "lstEmployees"};
        std::vector<std::string> changes;
    } form(*database);
    std::string failure = kit::runScript(
        {when(
            "the list is up", [&] { return kit::windowReady(form); },
            [&] {
                EXPECT_EQ(kit::gridCell(form, form.lstEmployees, 1, 1)->text, "E1");
                EXPECT_EQ(kit::gridCell(form, form.lstEmployees, 2, 3)->text, "Employee 3");
                const auto tax = kit::gridCell(form, form.lstEmployees, 3, 2);
                EXPECT_EQ(tax->text, "2500");
                EXPECT_EQ(tax->align, "right");
                EXPECT_EQ(kit::gridCell(form, form.lstEmployees, 1, 2)->align, "left");
                EXPECT_FALSE(kit::gridCell(form, form.lstEmployees, 1, 4)) << "three rows";
                EXPECT_TRUE(kit::gridCell(form, form.lstEmployees, 1, 1)->current);
                EXPECT_TRUE(kit::grab(&form, screenshot("employee_list")));
                EXPECT_TRUE(kit::clickListItem(form, form.lstEmployees, 1));
                EXPECT_EQ(form.changes, std::vector<std::string>{"E2"});
                EXPECT_TRUE(kit::gridCell(form, form.lstEmployees, 1, 2)->current);
                // A column hidden in code is hidden at the next redraw.
                form.lstEmployees.column(0).visible = false;
                DoEvents();
                EXPECT_TRUE(kit::gridCell(form, form.lstEmployees, 1, 1)->colHidden);
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(form.lstEmployees.recordset()["EmpId"].toString(), "E2");
    form.lstEmployees.Recordset(nullptr);
    database.reset();
    std::filesystem::remove_all(folder);
}

// A panel dragged by its background: MouseDown, MouseMove with the button
// held, MouseUp, in twips from the control's corner; the panel moves.
TEST_F(QtFrontendTest, MouseEventsDragAPanel) {
    class FrmDrag : public Form {
      public:
        FrmDrag() : Form("FrmDrag") {
            Width(6000);
            Height(4500);
            picPanel.Move(600, 600, 2400, 1500);
            picPanel.onMouseDown = [this](int button, int, double x, double y) {
                if (button == vbLeftButton) grip = {x, y};
                events += "down;";
            };
            picPanel.onMouseMove = [this](int button, int, double x, double y) {
                if (!(button & vbLeftButton)) return;
                picPanel.Move(picPanel.Left() + x - grip.first, picPanel.Top() + y - grip.second,
                              picPanel.Width(), picPanel.Height());
            };
            picPanel.onMouseUp = [this](int, int, double, double) { events += "up;"; };
        }
        PictureBox picPanel{this, "picPanel"};
        std::pair<double, double> grip;
        std::string events;
    } form;
    std::string failure =
        kit::runScript({when(
                           "the window is up", [&] { return kit::windowReady(form); },
                           [&] {
                               kit::dragControl(form, form.picPanel, {10, 10}, {40, 30});
                               EXPECT_EQ(form.events, "down;up;");
                               // 30 by 20 pixels at 96 dots per inch: 450 by 300 twips.
                               EXPECT_EQ(form.picPanel.Left(), 1050);
                               EXPECT_EQ(form.picPanel.Top(), 900);
                               EXPECT_EQ(kit::widgetOf(form, form.picPanel)->x, 70);
                               kit::closeWindow(form);
                           })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// One release of the mouse brings a panel's MouseUp and then its Click: when
// the MouseUp greys the panel (or hides it), the Click that follows in the
// same event finds nothing a person could click. It is dropped, as a click on
// a greyed control is, and nobody is told of it: no message box, nothing on
// the terminal. A later click on the panel, made usable again, is its Click.
TEST_F(QtFrontendTest, AClickOnWhatItsOwnMouseUpGreyedOrHidIsDroppedWithoutAWord) {
    class FrmPanel : public Form {
      public:
        FrmPanel() : Form("FrmPanel") {
            Width(6000);
            Height(4500);
            picPanel.Move(600, 600, 2400, 1500);
            picPanel.onMouseUp = [this](int, int, double, double) {
                events += "up;";
                if (mouseUp) mouseUp();
            };
            picPanel.onClick = [this] { events += "click;"; };
        }
        PictureBox picPanel{this, "picPanel"};
        std::function<void()> mouseUp;
        std::string events;
    } form;
    const auto clickAfter = [&](const char* what, std::function<void()> mouseUp) {
        SCOPED_TRACE(what);
        form.events.clear();
        form.mouseUp = std::move(mouseUp);
        ::testing::internal::CaptureStderr();
        kit::click(form, form.picPanel);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("kestrum"), std::string::npos) << said;
        EXPECT_FALSE(kit::messageBox().has_value());
        return form.events;
    };
    std::string failure = kit::runScript(
        {when(
            "the window is up", [&] { return kit::windowReady(form); },
            [&] {
                EXPECT_EQ(clickAfter("greyed", [&] { form.picPanel.Enabled(false); }), "up;");
                form.picPanel.Enabled(true);
                kit::redraw();
                EXPECT_EQ(clickAfter("hidden", [&] { form.picPanel.Visible(false); }), "up;");
                form.picPanel.Visible(true);
                kit::redraw();
                EXPECT_EQ(clickAfter("left usable", {}), "up;click;");
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A sizable window is resized by the person and lays its controls out anew;
// a fixed dialog keeps its size, offers no maximising and shows no icon; a
// click on a window's face (not on a control) is the form's own Click.
TEST_F(QtFrontendTest, WindowFramesResizingAndTheBackgroundClick) {
    class FrmSizable : public Form {
      public:
        FrmSizable() : Form("FrmSizable") {
            BorderStyle(vbSizable);
            Width(6000);
            Height(4000);
            picPage.Move(0, 0, 5850, 3000);
            onResize = [this] { picPage.Move(0, 0, Width() - 150, Height() - 1000); };
        }
        PictureBox picPage{this, "picPage"};
    } sizable;
    class FrmDialog : public Form {
      public:
        FrmDialog() : Form("FrmDialog") {
            BorderStyle(vbFixedDialog);
            ShowIcon(false);
            Width(4000);
            Height(2400);
            lblNote.Caption("Click anywhere");
            lblNote.Move(120, 120, 2000, 300);
            onClick = [this] { ++clicks; };
        }
        Label lblNote{this, "lblNote"};
        int clicks = 0;
    } dialog;
    EXPECT_THROW(sizable.BorderStyle(6), vb::VbError);
    std::string failure = kit::runScript(
        {when(
            "the sizable window is up", [&] { return kit::windowReady(sizable); },
            [&] {
                const auto style = kit::windowStyle(sizable);
                EXPECT_TRUE(style.resizable);
                EXPECT_TRUE(style.maximizable);
                // Opens at its designed size: 6000 by 4000 twips, frame included.
                EXPECT_EQ(kit::windowSize(sizable), std::make_pair(400 - 8, 267 - 30));
                kit::resizeWindow(sizable, 900, 600);
                EXPECT_NEAR(sizable.Width(), (900 + 8) * 15, 15);
                EXPECT_NEAR(sizable.Height(), (600 + 30) * 15, 15);
                EXPECT_EQ(kit::widgetOf(sizable, sizable.picPage)->width,
                          twipsToPixels(sizable.Width() - 150, 96));
                kit::closeWindow(sizable);
            })},
        [&] { sizable.ShowModal(); });
    EXPECT_EQ(failure, "");
    failure = kit::runScript(
        {when(
            "the dialog is up", [&] { return kit::windowReady(dialog); },
            [&] {
                const auto style = kit::windowStyle(dialog);
                EXPECT_FALSE(style.resizable);
                EXPECT_FALSE(style.maximizable);
                EXPECT_FALSE(style.iconShown);
                kit::click(dialog, dialog.lblNote);  // a control: not the window's click
                EXPECT_EQ(dialog.clicks, 0);
                EXPECT_TRUE(kit::clickWindowBackground(dialog));
                EXPECT_EQ(dialog.clicks, 1);
                kit::closeWindow(dialog);
            })},
        [&] { dialog.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A label the frontend lays out keeps room for the texts the program gives it
// later, not only for its first one.
TEST_F(QtFrontendTest, ALaidOutLabelShowsTheLongerTextsItIsGivenLater) {
    class FrmRun : public Form {
      public:
        FrmRun() : Form("FrmRun") {
            lblCaption.Caption(".");
            lstHeads.AddItem("Basic");
            cmdRun.Caption("&Process Projection");
            cmdRun.onClick = [this] { lblCaption.Caption("Calculating 17/200. Empid - E0017"); };
        }
        Label lblCaption{this, "lblCaption"};
        ListBox lstHeads{this, "lstHeads"};
        CommandButton cmdRun{this, "cmdRun"};
    } form;
    std::string failure =
        kit::runScript({when(
                           "the window is up", [&] { return kit::windowReady(form); },
                           [&] {
                               kit::click(form, form.cmdRun);
                               const auto label = kit::widgetOf(form, form.lblCaption);
                               EXPECT_EQ(label->text, "Calculating 17/200. Empid - E0017");
                               EXPECT_TRUE(label->textFits) << label->width;
                               kit::closeWindow(form);
                           })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A timer and a DoEvents loop change the model; the widgets follow.
TEST_F(QtFrontendTest, ModelChangesRedrawTheWidgets) {
    class FrmTicking : public Form {
      public:
        FrmTicking() : Form("FrmTicking") {
            lblTicks.Caption("0");
            tmr.Interval(30);
            tmr.onTimer = [this] {
                ++ticks;
                lblTicks.Caption(std::to_string(ticks));
                if (ticks == 3) {
                    tmr.Enabled(false);
                    cmdGo.Enabled(true);
                    cmdGo.Caption("&Run");
                }
            };
            cmdGo.Caption("Wait");
            cmdGo.Enabled(false);
            cmdGo.onClick = [this] {
                for (int i = 1; i <= 5; ++i) {
                    bar.Value(i);
                    DoEvents();
                }
                Unload();
            };
            bar.Max(5);
        }
        Label lblTicks{this, "lblTicks"};
        Timer tmr{this, "tmr"};
        ProgressBar bar{this, "bar"};
        CommandButton cmdGo{this, "cmdGo"};
        int ticks = 0;
    } form;
    std::string failure = kit::runScript(
        {when(
            "the button is ready",
            [&] {
                return kit::widgetOf(form, form.cmdGo) && kit::widgetOf(form, form.cmdGo)->enabled;
            },
            [&] {
                EXPECT_EQ(kit::widgetOf(form, form.lblTicks)->text, "3");
                EXPECT_EQ(kit::widgetOf(form, form.cmdGo)->text, "&Run");
                kit::pressAlt('r');
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(form.ticks, 3);
    EXPECT_FALSE(form.Loaded());
}

// A grid of every cell kind and look: types, a lock on a protected sheet,
// colours, bold, a note, a border, a span and a hidden row.
class FrmGrid : public Form {
  public:
    FrmGrid() : Form("FrmGrid") {
        Caption("Grid");
        Width(9000);
        Height(4200);
        grd.Move(120, 120, 8600, 3000);
        cmdClose.Caption("Close");
        cmdClose.Cancel(true);
        cmdClose.Move(7500, 3300, 1200, 375);
        cmdClose.onClick = [this] { Unload(); };
        grd.onChange = [this](int col, int row) { changes.push_back({col, row}); };
        grd.onLeaveCell = [](int, int, int newCol, int newRow, bool& cancel) {
            cancel = newCol == 2 && newRow == 3;  // the cell of the total is not entered
        };
        onLoad = [this] {
            grid::Spread& g = grd;
            g.MaxRows(5);
            g.MaxCols(4);
            g.SetText(0, 0, "");
            auto at = [&g](int col, int row) {
                g.Col(col);
                g.Row(row);
            };
            at(1, 1);
            g.CellType(grid::CellTypeEdit);
            g.Text("Basic");
            at(2, 1);
            g.CellType(grid::CellTypeNumber);
            g.Text("1500");
            g.Lock(true);
            at(3, 1);
            g.CellType(grid::CellTypeCheckBox);
            g.TypeCheckText("Actual");
            at(4, 1);
            g.CellType(grid::CellTypeComboBox);
            g.TypeComboBoxList("None\tHRA");
            at(1, 2);
            g.BackColor(RGB(255, 255, 192));
            g.FontBold(true);
            g.Text("Total");
            at(2, 2);
            g.CellType(grid::CellTypeNumber);
            g.CellNote("Sum of the column");
            g.SetCellBorder(2, 2, 2, 2, grid::BorderOutline, vbBlack, grid::BorderStyleSolid);
            at(4, 2);
            g.BackColor(vbButtonFace);  // a system colour: the desktop's button face
            g.AddCellSpan(1, 4, 3, 1);
            g.SetText(1, 4, "A heading over three columns");
            g.RowHidden(5, true);
            g.Protect(true);
        };
    }
    grid::Spread grd{this, "grd"};
    CommandButton cmdClose{this, "cmdClose"};
    std::vector<std::pair<int, int>> changes;
};

// A long sheet with its first column and its header row frozen.
class FrmLongGrid : public Form {
  public:
    FrmLongGrid() : Form("FrmLongGrid") {
        Caption("Long grid");
        Width(7000);
        Height(4000);
        grd.Move(120, 120, 6600, 3000);
        onLoad = [this] {
            grd.MaxRows(200);
            grd.MaxCols(30);
            for (int row = 1; row <= 200; ++row) {
                grd.SetText(1, row, "Employee " + std::to_string(row));
                for (int col = 2; col <= 30; ++col)
                    grd.SetText(col, row, std::to_string(row * col));
            }
            grd.ColsFrozen(1);
            grd.RowsFrozen(1);
        };
    }
    grid::Spread grd{this, "grd"};
};

TEST_F(QtFrontendTest, FrozenRowsAndColumnsStayWhileTheRestScrolls) {
    FrmLongGrid form;
    std::string failure = kit::runScript(
        {when(
            "the grid is up", [&] { return kit::windowReady(form); },
            [&] {
                const auto name = *kit::gridCell(form, form.grd, 1, 50);
                const auto corner = *kit::gridCell(form, form.grd, 1, 1);
                const auto top = *kit::gridCell(form, form.grd, 20, 1);
                kit::scrollGridTo(form, form.grd, 25, 150);
                const auto nameAfter = *kit::gridCell(form, form.grd, 1, 150);
                const auto cornerAfter = *kit::gridCell(form, form.grd, 1, 1);
                const auto topAfter = *kit::gridCell(form, form.grd, 25, 1);
                // The frozen column keeps its place sideways, the frozen row up and down.
                EXPECT_TRUE(nameAfter.shown);
                EXPECT_EQ(nameAfter.x, name.x);
                EXPECT_TRUE(cornerAfter.shown);
                EXPECT_EQ(std::make_pair(cornerAfter.x, cornerAfter.y),
                          std::make_pair(corner.x, corner.y));
                EXPECT_TRUE(topAfter.shown);
                EXPECT_EQ(topAfter.y, top.y);
                EXPECT_FALSE(kit::gridCell(form, form.grd, 2, 2)->shown) << "scrolled away";
                EXPECT_TRUE(kit::grab(&form, screenshot("grid_frozen")));
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A grid with a frozen column closed while a cell is being typed into: the
// editor goes with the window, and Qt finds nothing amiss on the way.
TEST_F(QtFrontendTest, AGridClosedWithACellOpenLeavesNoWarning) {
    const std::size_t before = kit::qtWarnings().size();
    FrmLongGrid form;
    std::string failure =
        kit::runScript({when(
                           "the grid is up", [&] { return kit::windowReady(form); },
                           [&] {
                               kit::clickGridCell(form, form.grd, 5, 5);
                               kit::typeText("12");  // the cell's editor opens with the first key
                               kit::closeWindow(form);
                           })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    const std::vector<std::string> warnings = kit::qtWarnings();
    for (std::size_t i = before; i < warnings.size(); ++i) ADD_FAILURE() << warnings[i];
}

TEST_F(QtFrontendTest, GridDrawsItsCellsAndTakesAPersonsEdits) {
    FrmGrid form;
    std::string failure = kit::runScript(
        {when(
             "the grid is up", [&] { return kit::windowReady(form); },
             [&] {
                 auto basic = kit::gridCell(form, form.grd, 1, 1);
                 ASSERT_TRUE(basic);
                 EXPECT_EQ(basic->text, "Basic");
                 EXPECT_TRUE(basic->editable);
                 EXPECT_TRUE(basic->current);
                 auto locked = kit::gridCell(form, form.grd, 2, 1);
                 EXPECT_EQ(locked->text, "1500");
                 EXPECT_FALSE(locked->editable) << "locked on a protected sheet";
                 auto check = kit::gridCell(form, form.grd, 3, 1);
                 EXPECT_TRUE(check->checkBox);
                 EXPECT_FALSE(check->checked);
                 EXPECT_EQ(check->text, "Actual");
                 auto total = kit::gridCell(form, form.grd, 1, 2);
                 EXPECT_TRUE(total->bold);
                 EXPECT_EQ(total->backColor, RGB(255, 255, 192));
                 EXPECT_EQ(kit::gridCell(form, form.grd, 2, 2)->toolTip, "Sum of the column");
                 // The button face of a light desktop, not the colour's low byte as red.
                 const long face = kit::gridCell(form, form.grd, 4, 2)->backColor;
                 EXPECT_GT(face & 0xFF, 150);
                 EXPECT_GT((face >> 8) & 0xFF, 150);
                 EXPECT_EQ(kit::gridCell(form, form.grd, 1, 4)->spanCols, 3);
                 EXPECT_TRUE(kit::gridCell(form, form.grd, 1, 5)->rowHidden);
                 EXPECT_TRUE(kit::grab(&form, screenshot("grid")));
                 // A click ticks the check box (Change, as the grid's own click does).
                 kit::clickGridCell(form, form.grd, 3, 1);
                 EXPECT_TRUE(kit::gridCell(form, form.grd, 3, 1)->checked);
                 EXPECT_EQ(form.grd.GetText(3, 1), "1");
                 // Typing into a cell and Enter: the grid takes the text, Change fires.
                 kit::clickGridCell(form, form.grd, 1, 3);
                 kit::typeText("42");
                 kit::pressKey(vbKeyReturn);
             }),
         // The table commits its editor from the event loop.
         when(
             "the cell took the text", [&] { return form.grd.GetText(1, 3) == "42"; },
             [&] {
                 EXPECT_EQ(kit::gridCell(form, form.grd, 1, 3)->text, "42");
                 // LeaveCell refuses: the current cell stays where it was.
                 kit::clickGridCell(form, form.grd, 2, 3);
                 EXPECT_FALSE(kit::gridCell(form, form.grd, 2, 3)->current);
                 EXPECT_NE(form.grd.ActiveCol() * 10 + form.grd.ActiveRow(), 23);
                 // A change in code is drawn at the next redraw, with no Change.
                 form.grd.SetText(1, 1, "Dearness Allowance");
                 DoEvents();
                 EXPECT_EQ(kit::gridCell(form, form.grd, 1, 1)->text, "Dearness Allowance");
                 kit::pressKey(vbKeyEscape);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(form.changes, (std::vector<std::pair<int, int>>{{3, 1}, {1, 3}}));
}

// A click whose handler leaves the workbook fewer sheets than the one the
// code addresses: the window stays, and the code addresses the last sheet.
TEST_F(QtFrontendTest, AClickThatTakesSheetsAwayGivesTheCodeTheLastSheet) {
    FrmGrid form;
    std::string failure = kit::runScript(
        {when(
            "the grid is up", [&] { return kit::windowReady(form); },
            [&] {
                grid::Spread& g = form.grd;
                g.SheetCount(3);
                g.Sheet(3);
                g.onButtonClicked = [&g](int, int, int) { g.SheetCount(2); };
                kit::clickGridCell(form, form.grd, 3, 1);  // the check box of the sheet shown
                EXPECT_EQ(g.SheetCount(), 2);
                EXPECT_EQ(g.Sheet(), 2);
                EXPECT_EQ(g.sheetAt(1).value(3, 1).toString(), "1");
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// Two header rows with a caption over three columns, the corner's caption,
// a caption too long for its narrow column, amounts wider than their columns
// and alignment set in code: nothing drawn is cut short.
TEST_F(QtFrontendTest, GridHeadersSpansAlignmentAndWholeFigures) {
    class FrmHeads : public Form {
      public:
        FrmHeads() : Form("FrmHeads") {
            Width(10000);
            Height(4200);
            grd.Move(120, 120, 9600, 3400);
            onLoad = [this] {
                grid::Spread& g = grd;
                const int header = grid::Spread::SpreadHeader;
                g.FontSize(12);
                g.MaxCols(8);
                g.MaxRows(3);
                g.ColHeaderRows(2);
                g.SetText(0, header, "Empid");
                g.SetText(1, header, "Emp Name");
                g.AddCellSpan(2, header, 3, 1);
                g.SetText(2, header, "Life Insurance Premium");
                const char* second[] = {"Declared", "Made", "Remarks"};
                for (int c = 2; c <= 4; ++c) g.SetText(c, header + 1, second[c - 2]);
                g.SetText(5, header, "Repeat Last Month Amount");
                g.ColWidth(5, 900);
                g.BlockMode(true);
                g.Col(6);
                g.Col2(6);
                g.Row(-1);
                g.CellType(grid::CellTypeNumber);
                g.Col(7);
                g.Col2(7);
                g.TypeHAlign(grid::TypeHAlignRight);
                g.Col(8);
                g.Col2(8);
                g.CellType(grid::CellTypeButton);
                g.TypeButtonText("Detail");
                g.BlockMode(false);
                g.ColWidth(6, 450);  // sized for a narrower font than any desktop's
                g.ColWidth(7, 400);
                g.ColWidth(8, 300);
                g.SetText(1, 1, "Asha Rao");
                g.SetText(6, 1, "3027360");
                g.SetText(7, 1, "674761");
                g.SetText(6, 2, "12");
            };
        }
        grid::Spread grd{this, "grd"};
    } form;
    std::string failure = kit::runScript(
        {when(
            "the grid is up", [&] { return kit::windowReady(form); },
            [&] {
                EXPECT_TRUE(kit::grab(&form, screenshot("grid_headers")));
                EXPECT_EQ(kit::gridHeader(form, form.grd, 0, 0)->text, "Empid");
                EXPECT_EQ(kit::gridHeader(form, form.grd, 1, 0)->text, "Emp Name");
                // One cell over the three columns of the head, their captions below it.
                const auto head = *kit::gridHeader(form, form.grd, 3, 0);
                EXPECT_EQ(head.text, "Life Insurance Premium");
                const auto first = *kit::gridHeader(form, form.grd, 2, 1);
                const auto third = *kit::gridHeader(form, form.grd, 4, 1);
                EXPECT_EQ(head.x, first.x);
                EXPECT_EQ(head.x + head.width, third.x + third.width);
                EXPECT_EQ(head.y + head.height, first.y);
                EXPECT_EQ(kit::gridHeader(form, form.grd, 3, 1)->text, "Made");
                EXPECT_TRUE(head.textFits);
                const auto repeat = *kit::gridHeader(form, form.grd, 5, 0);
                EXPECT_EQ(repeat.text, "Repeat Last Month Amount");
                EXPECT_TRUE(repeat.textFits) << repeat.width << "x" << repeat.height;
                // Whole figures, to the right.
                for (int col : {6, 7}) {
                    const auto amount = *kit::gridCell(form, form.grd, col, 1);
                    EXPECT_TRUE(amount.textFits) << amount.text << " in " << amount.width;
                    EXPECT_EQ(amount.align, "right") << col;
                }
                EXPECT_EQ(kit::gridCell(form, form.grd, 1, 1)->align, "left");
                // A button's caption is whole too.
                const auto button = *kit::gridCell(form, form.grd, 8, 1);
                EXPECT_EQ(button.text, "Detail");
                EXPECT_TRUE(button.textFits) << button.width;
                // A larger font given once the corner has been drawn: the row
                // headers widen, and the corner over them with them, before
                // Qt's next layout pass.
                form.grd.FontSize(20);
                syncAll();
                const auto corner = *kit::gridHeader(form, form.grd, 0, 0);
                EXPECT_TRUE(corner.textFits) << corner.width;
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A choice from a drop-down cell, after which the program moves the active
// cell on: the highlight follows the program.
TEST_F(QtFrontendTest, TheHighlightFollowsTheProgramAfterADropDownChoice) {
    class FrmChoice : public Form {
      public:
        FrmChoice() : Form("FrmChoice") {
            Width(6000);
            Height(3000);
            grd.Move(120, 120, 5600, 2200);
            grd.onComboCloseUp = [this](int col, int row, int) { grd.SetActiveCell(col, row + 1); };
            onLoad = [this] {
                grd.MaxCols(2);
                grd.MaxRows(3);
                grd.BlockMode(true);
                grd.Col(1);
                grd.Col2(1);
                grd.Row(-1);
                grd.CellType(grid::CellTypeComboBox);
                grd.TypeComboBoxList("None\tHRA Exemption\tLTA");
                grd.BlockMode(false);
            };
        }
        grid::Spread grd{this, "grd"};
    } form;
    std::string failure = kit::runScript(
        {when(
             "the grid is up", [&] { return kit::windowReady(form); },
             [&] {
                 kit::clickGridCell(form, form.grd, 1, 1);
                 kit::typeText("H");  // opens the cell's list on its entry
                 kit::pressKey(vbKeyReturn);
             }),
         when(
             "the highlight moved with the program",
             [&] {
                 return form.grd.ActiveRow() == 2 && kit::gridCell(form, form.grd, 1, 2)->current;
             },
             [&] {
                 EXPECT_EQ(form.grd.GetText(1, 1), "HRA Exemption");
                 EXPECT_FALSE(kit::gridCell(form, form.grd, 1, 1)->current);
                 EXPECT_FALSE(kit::gridCell(form, form.grd, 1, 1)->selected)
                     << "no highlight left where the program no longer is";
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A viewer showing a report of 60 lines, 20 to a page.
class FrmPreview : public Form {
  public:
    FrmPreview() : Form("FrmPreview") {
        Caption("Preview");
        Width(12000);
        Height(9000);
        CRView.Move(0, 0, 11800, 8400);
    }
    // Loads the window with `shown` in its viewer; its page count.
    long view(report::Report& shown) {
        Load();
        CRView.ReportSource(&shown);
        CRView.ViewReport();
        return CRView.PageCount();
    }
    report::ReportViewer CRView{this, "CRView"};
};

// The lines of that report in a database of their own, in a private folder.
struct LinesReport {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kestrum-preview-" + std::to_string(::getpid()));
    std::shared_ptr<db::Database> database;
    std::unique_ptr<report::Report> report;

    LinesReport() {
        std::filesystem::create_directories(folder);
        database = db::Database::Create((folder / "lines.db").string());
        database->Execute("CREATE TABLE Lines (Srno INTEGER, Heading TEXT, Total DOUBLE)");
        addLines(1, 60);
        report = report::Report::fromTemplate(
            report::parseTemplate(kTemplate, (folder / "lines.rpt").string()));
        for (auto& t : report->Tables()) t.Location(database);
    }
    ~LinesReport() {
        report.reset();
        database.reset();
        std::filesystem::remove_all(folder);
    }
    void addLines(int from, int to) {
        for (int i = from; i <= to; ++i)
            database->Execute("INSERT INTO Lines VALUES (?, ?, ?)", i, "Line " + std::to_string(i),
                              i * 1000.5);
    }
    static constexpr const char* kTemplate = R"j({
      "page": {"width": 11906, "height": 6000, "margins": {"top": 360, "left": 720, "bottom": 360, "right": 720}},
      "data": {"source": "Lines", "sort": ["Srno"]},
      "sections": [
        {"kind": "pageHeader", "height": 500, "items": [
          {"type": "text", "text": "Statement of lines", "w": 6000, "font": {"size": 12, "bold": true}},
          {"type": "field", "value": "'Page ' & PageNumber() & ' of ' & TotalPageCount()", "x": 7000, "w": 3000}]},
        {"kind": "detail", "height": 240, "items": [
          {"type": "field", "value": "{Heading}", "w": 5000},
          {"type": "field", "value": "{Total}", "x": 6000, "w": 2500, "align": "right", "format": "amount"}]}
      ]})j";
};

TEST_F(QtFrontendTest, ReportPreviewShowsRenderedPagesWithNavigationZoomSearchExportAndRefresh) {
    LinesReport lines;
    const auto& folder = lines.folder;
    FrmPreview form;
    const long pages = form.view(*lines.report);
    ASSERT_GT(pages, 2);
    const std::string exported = (folder / "lines.pdf").string();
    std::string failure = kit::runScript(
        {when(
             "the preview is up", [&] { return kit::windowReady(form); },
             [&] {
                 EXPECT_EQ(kit::reportStatus(form, form.CRView), form.CRView.pageStatus());
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), 1);
             }),
         // The page is drawn as wide as the viewer once the viewer has its size.
         when(
             "the page fits the viewer's width",
             [&] {
                 const int view = kit::reportViewSize(form, form.CRView).first;
                 return std::abs(kit::reportPageSize(form, form.CRView).first - (view - 4)) <= 2;
             },
             [&] {
                 EXPECT_TRUE(kit::grab(&form, screenshot("report_preview")));
                 kit::clickReportTool(form, form.CRView, "NextPage");
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), 2);
                 EXPECT_EQ(kit::reportStatus(form, form.CRView), form.CRView.pageStatus());
                 kit::clickReportTool(form, form.CRView, "LastPage");
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), pages);
                 kit::clickReportTool(form, form.CRView, "FirstPage");
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), 1);
                 kit::zoomReport(form, form.CRView, 100);
                 EXPECT_EQ(kit::reportPageSize(form, form.CRView).first, twipsToPixels(11906, 96));
                 kit::zoomReport(form, form.CRView, 200);
                 EXPECT_EQ(kit::reportPageSize(form, form.CRView).first, twipsToPixels(11906, 192));
                 // The search shows the page that holds the text, then the next one.
                 kit::searchReport(form, form.CRView, "line 45");
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), 3);
                 kit::searchReport(form, form.CRView, "Statement of lines");
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), 3) << "on the page shown";
                 kit::clickReportTool(form, form.CRView, "Search");
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), 4 > pages ? 1 : 4);
                 kit::searchReport(form, form.CRView, "Line 999");
             }),
         when(
             "the search says it found nothing", [] { return kit::messageBox().has_value(); },
             [&] {
                 EXPECT_EQ(kit::messageBox()->text,
                           "The text \"Line 999\" was not found in the report.");
                 kit::pressKey(vbKeyReturn);
             }),
         when(
             "the message is gone", [&] { return kit::windowReady(form); },
             [&] { kit::clickReportTool(form, form.CRView, "Export"); }),
         when(
             "the export asks for a file", [] { return kit::fileDialog().has_value(); },
             [&] { kit::acceptFileDialog(exported); }),
         when(
             "the report is exported", [&] { return std::filesystem::exists(exported); },
             [&] {
                 // The rows behind the report grow: the refresh reads them again.
                 lines.addLines(61, 120);
                 kit::clickReportTool(form, form.CRView, "Refresh");
                 EXPECT_GT(form.CRView.PageCount(), pages);
                 EXPECT_EQ(kit::reportStatus(form, form.CRView), form.CRView.pageStatus());
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    std::ifstream pdf(exported, std::ios::binary);
    std::string magic(4, ' ');
    pdf.read(magic.data(), 4);
    EXPECT_EQ(magic, "%PDF");
}

// Enter on the toolbar's focused Export presses it, as Space does and as
// Enter presses a focused button anywhere: the export asks for its file.
TEST_F(QtFrontendTest, EnterPressesTheFocusedToolbarButton) {
    LinesReport lines;
    FrmPreview form;
    form.view(*lines.report);
    std::string focused;
    std::string failure = kit::runScript(
        {when(
             "the preview is up", [&] { return kit::windowReady(form); },
             [&] {
                 for (int i = 0; i < 20 && kit::focusedReportPart(form, form.CRView) != "Export";
                      ++i)
                     kit::pressKey(vbKeyTab);
                 focused = kit::focusedReportPart(form, form.CRView);
                 kit::pressKey(vbKeyReturn);
             }),
         when(
             "the export asks for a file", [] { return kit::fileDialog().has_value(); },
             [] { kit::clickDialogButton("Cancel"); }),
         when(
             "the dialog is gone", [&] { return !kit::fileDialog() && kit::windowReady(form); },
             [&] { kit::closeWindow(form); })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(focused, "Export");
}

// The pages are drawn where no temporary file can be made (a full
// temporary folder, or, as here, one that is a file): the preview needs no
// file to show a page.
TEST_F(QtFrontendTest, ThePreviewDrawsItsPagesWithoutATemporaryFile) {
    LinesReport lines;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", (lines.folder / "lines.db").c_str(), 1);
    FrmPreview form;
    form.view(*lines.report);
    const std::string failure = kit::runScript(
        {when(
            "the first page is drawn",
            [&] {
                return kit::windowReady(form) && kit::reportPageSize(form, form.CRView).first > 0;
            },
            [&] { kit::closeWindow(form); })},
        [&] { form.ShowModal(); });
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(failure, "");
}

// Print with "Print to File (PDF)" chosen in the print dialog writes the
// report as Export writes it: its text is text, the file no bigger than
// twice the export's, every page there, and the content within a two-inch
// right margin.
TEST_F(QtFrontendTest, ThePreviewPrintsToAPdfFileAsTheExportWritesIt) {
    LinesReport lines;
    lines.addLines(61, 200);
    lines.report->RightMargin(2880);
    const auto& folder = lines.folder;
    FrmPreview form;
    const long pages = form.view(*lines.report);
    ASSERT_GT(pages, 5);
    const std::string printed = (folder / "printed.pdf").string();
    const std::string exported = (folder / "exported.pdf").string();
    std::string failure = kit::runScript(
        {when(
             "the preview is up", [&] { return kit::windowReady(form); },
             [&] { kit::clickReportTool(form, form.CRView, "Print"); }),
         when(
             "the print dialog is up", [] { return kit::frontDialog() == "PrintDialog"; },
             [&] { EXPECT_TRUE(kit::printToFile(printed)); }),
         when(
             "the report is printed",
             [&] {
                 return kit::windowReady(form) && !form.CRView.printing() &&
                        std::filesystem::exists(printed);
             },
             [&] {
                 EXPECT_EQ(kit::reportStatus(form, form.CRView),
                           "Page 1 of " + std::to_string(pages));
                 kit::clickReportTool(form, form.CRView, "Export");
             }),
         when(
             "the export asks for a file", [] { return kit::fileDialog().has_value(); },
             [&] { kit::acceptFileDialog(exported); }),
         when(
             "the report is exported", [&] { return std::filesystem::exists(exported); },
             [&] { kit::closeWindow(form); })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(tds::testing::pdfPageCount(printed), pages);
    const std::string text = tds::testing::pdfText(printed);
    for (const char* wanted : {"Statement of lines", "Line 1 ", "Line 200", "2,00,100.00"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " is not in the printed text";
    EXPECT_LE(std::filesystem::file_size(printed), 2 * std::filesystem::file_size(exported));
    const std::vector<tds::testing::PdfWord> words = tds::testing::pdfWords(printed, 2);
    ASSERT_FALSE(words.empty());
    for (const tds::testing::PdfWord& w : words)
        EXPECT_LE(w.xMax, (11906 - 2880) / 20.0 + 1) << w.text << " stands in the right margin";
}

// A long print keeps the window live: the page status counts the pages
// printed, the toolbar's Print is its Cancel and the other buttons wait; a
// click on Cancel stops it before the next page and leaves no file.
TEST_F(QtFrontendTest, ALongPrintTellsItsPageAndStopsAtCancel) {
    LinesReport lines;
    lines.database->Execute(
        "WITH RECURSIVE n(i) AS (SELECT 61 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
        "INSERT INTO Lines SELECT i, 'Line ' || i, i * 1000.5 FROM n");
    const auto& folder = lines.folder;
    FrmPreview form;
    const long pages = form.view(*lines.report);
    ASSERT_GT(pages, 300);
    const std::string printed = (folder / "cancelled.pdf").string();
    std::string during;
    std::pair<std::string, bool> printTool, nextTool;
    std::string failure = kit::runScript(
        {when(
             "the preview is up", [&] { return kit::windowReady(form); },
             [&] { kit::clickReportToolLater(form, form.CRView, "Print"); }),
         when(
             "the print dialog is up", [] { return kit::frontDialog() == "PrintDialog"; },
             [&] { EXPECT_TRUE(kit::printToFile(printed)); }),
         when(
             "the print tells its page",
             [&] { return kit::reportStatus(form, form.CRView).starts_with("Printing page "); },
             [&] {
                 during = kit::reportStatus(form, form.CRView);
                 printTool = kit::reportTool(form, form.CRView, "Print");
                 nextTool = kit::reportTool(form, form.CRView, "NextPage");
                 kit::clickReportTool(form, form.CRView, "Print");
             }),
         when(
             "the print has stopped",
             [&] { return kit::windowReady(form) && !form.CRView.printing(); },
             [&] {
                 EXPECT_EQ(kit::reportStatus(form, form.CRView),
                           "Page 1 of " + std::to_string(pages));
                 EXPECT_EQ(kit::reportTool(form, form.CRView, "Print"),
                           std::make_pair(std::string("Print..."), true));
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(during.ends_with(" of " + std::to_string(pages))) << during;
    EXPECT_EQ(printTool, std::make_pair(std::string("Cancel"), true));
    EXPECT_EQ(nextTool.second, false) << "the pages can be turned while it prints";
    EXPECT_FALSE(std::filesystem::exists(printed)) << "the cancelled print left its file";
}

// The lines report in the preview window as that window opens: 11130 by
// 7140 twips, the viewer under its button strip.
void showAsThePreviewOpens(FrmPreview& form, LinesReport& lines) {
    form.Width(11130);
    form.Height(7140);
    form.CRView.Move(0, 870, 11115, 6255);
    form.view(*lines.report);
}

// The preview window as it opens (11130 by 7140 twips, the viewer under its
// button strip): the search box shows its hint and a word typed into it
// whole, and the text found is marked on the page, where it stands.
TEST_F(QtFrontendTest, TheSearchBoxFitsItsTextAndTheTextFoundIsMarked) {
    LinesReport lines;
    FrmPreview form;
    showAsThePreviewOpens(form, lines);
    std::string failure = kit::runScript(
        {when(
             "the preview is up", [&] { return kit::windowReady(form); },
             [&] {
                 EXPECT_TRUE(kit::reportSearchBox(form, form.CRView).textFits) << "its hint is cut";
                 EXPECT_TRUE(kit::reportMarks(form, form.CRView).empty());
                 kit::searchReport(form, form.CRView, "Verification");
             }),
         when(
             "nothing is found", [] { return kit::messageBox().has_value(); },
             [&] {
                 const kit::WidgetView box = kit::reportSearchBox(form, form.CRView);
                 EXPECT_EQ(box.text, "Verification");
                 EXPECT_TRUE(box.textFits) << box.width << " px";
                 kit::pressKey(vbKeyReturn);
             }),
         when(
             "the message is gone", [&] { return kit::windowReady(form); },
             [&] {
                 kit::searchReport(form, form.CRView, "line 45");
                 EXPECT_EQ(form.CRView.CurrentPageNumber(), 3);
                 const auto marks = kit::reportMarks(form, form.CRView);
                 ASSERT_EQ(marks.size(), 1u);
                 EXPECT_TRUE(marks[0].drawn);
                 // Over the words "Line 45" at the line's left, not its whole width.
                 EXPECT_LT(marks[0].width, kit::reportPageSize(form, form.CRView).first / 4);
                 EXPECT_TRUE(kit::grab(&form, screenshot("report_preview_found")));
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// Found text lower on the page than the viewer shows (the page drawn at
// twice its size) is scrolled into view, and so is text found back at the
// top after that.
TEST_F(QtFrontendTest, TheTextFoundIsScrolledIntoView) {
    LinesReport lines;
    FrmPreview form;
    showAsThePreviewOpens(form, lines);
    auto foundInView = [&](const std::string& text) {
        SCOPED_TRACE(text);
        kit::searchReport(form, form.CRView, text);
        const auto marks = kit::reportMarks(form, form.CRView);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_TRUE(marks[0].drawn);
        EXPECT_TRUE(marks[0].inView) << "the mark at y " << marks[0].y << " is out of view";
    };
    std::string failure = kit::runScript(
        {when(
            "the preview is up", [&] { return kit::windowReady(form); },
            [&] {
                kit::zoomReport(form, form.CRView, 200);
                const int view = kit::reportViewSize(form, form.CRView).second;
                ASSERT_GT(kit::reportPageSize(form, form.CRView).second, 2 * view);
                // The last line of the third page, near its foot.
                foundInView("line 55");
                EXPECT_EQ(form.CRView.CurrentPageNumber(), 3);
                EXPECT_GT(kit::reportMarks(form, form.CRView).at(0).y, view)
                    << "the line stands where the viewer shows it unscrolled";
                EXPECT_TRUE(kit::grab(&form, screenshot("report_preview_found_below")));
                foundInView("Statement of lines");
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::ui::qt
