// DoEvents in a long run on the desktop frontend: the captions of the run
// reach the screen at a person's pace and the last one always does, a pump
// repaints only the widgets whose model changed, and Cancel stops the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;
using namespace std::chrono_literals;

// A window that runs a long job: a caption per step and events pumped after
// each, as the projection does per employee; a tick box and a note that the
// run leaves alone; Cancel.
class FrmRun : public Form {
  public:
    FrmRun() : Form("FrmRun") {
        Caption("Run");
        Width(6000);
        Height(3600);
        lblCaption.Move(120, 120, 5400, 300);
        lblCaption.Caption(".");
        chkMail.Move(120, 600, 3000, 300);
        chkMail.Caption("&Email");
        chkMail.Value(vbChecked);
        lblNote.Move(120, 1080, 5400, 300);
        lblNote.Caption("Stays as it is");
        lblNote.WordWrap(true);
        cmdRun.Move(120, 2280, 1200, 375);
        cmdRun.Caption("&Run");
        cmdCancel.Move(1440, 2280, 1200, 375);
        cmdCancel.Caption("Cancel");
        cmdCancel.Cancel(true);
        cmdCancel.onClick = [this] { cancelled = true; };
    }
    Label lblCaption{this, "lblCaption"};
    CheckBox chkMail{this, "chkMail"};
    Label lblNote{this, "lblNote"};
    CommandButton cmdRun{this, "cmdRun"};
    CommandButton cmdCancel{this, "cmdCancel"};
    Timer tmrRun{this, "tmrRun"};
    bool cancelled = false;
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
  public:
    using QObject::QObject;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The widget that draws `control` of the window of `form`.
QWidget* widgetOf(const Form& form, const Control& control) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != QString::fromStdString(form.Name()) || !top->isVisible()) continue;
        if (auto* w = top->findChild<QWidget*>(QString::fromStdString(control.Name()))) return w;
    }
    return nullptr;
}

std::string shown(const Form& form, const Control& control) {
    auto view = kit::widgetOf(form, control);
    return view ? view->text : "";
}

class PumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = kit::startDisplay(); !why.empty()) GTEST_SKIP() << why;
        resetDefaultInstances();
    }
    void TearDown() override {
        resetDefaultInstances();
        setUserInterface(nullptr);
    }
    // The driver on a clock the test moves.
    void installWithTestClock() {
        PumpPacing pacing;
        pacing.interval = 40ms;
        pacing.now = [this] { return clock; };
        setUserInterface(std::make_shared<QtDriver>(pacing));
    }
    PumpPacing::Clock::time_point clock{};
};

// Twelve steps 10 ms apart: the first pump draws, then one in every 40 ms;
// once the run is over the window shows its last caption.
TEST_F(PumpTest, ARunsCaptionsReachTheScreenAtAPersonsPaceAndTheLastOneAlways) {
    installWithTestClock();
    FrmRun form;
    std::vector<std::string> seen;
    form.cmdRun.onClick = [&] {
        for (int step = 1; step <= 12; ++step) {
            form.lblCaption.Caption("Step " + std::to_string(step));
            DoEvents();
            seen.push_back(shown(form, form.lblCaption));
            clock += 10ms;
        }
    };
    const std::string failure =
        kit::runScript({{"the window is up", [&] { return kit::windowReady(form); },
                         [&] { kit::click(form, form.cmdRun); }},
                        {"the run is over", [&] { return seen.size() == 12; },
                         [&] {
                             const std::vector<std::string> paced = {
                                 "Step 1", "Step 1", "Step 1", "Step 1", "Step 5", "Step 5",
                                 "Step 5", "Step 5", "Step 9", "Step 9", "Step 9", "Step 9"};
                             EXPECT_EQ(seen, paced);
                             EXPECT_EQ(shown(form, form.lblCaption), "Step 12");
                             kit::closeWindow(form);
                         }}},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A caption a pump skipped is drawn before a message box covers the window.
TEST_F(PumpTest, AMessageBoxFindsTheWindowShowingTheModel) {
    installWithTestClock();
    FrmRun form;
    std::string behindTheBox;
    form.cmdRun.onClick = [&] {
        form.lblCaption.Caption("Step 1");
        DoEvents();
        form.lblCaption.Caption("Step 2");
        DoEvents();  // within the interval: not drawn
        MsgBox("Step 2 failed.");
    };
    const std::string failure = kit::runScript(
        {{"the window is up", [&] { return kit::windowReady(form); },
          [&] { kit::click(form, form.cmdRun); }},
         {"the message is up", [] { return kit::messageBox().has_value(); },
          [&] {
              behindTheBox = shown(form, form.lblCaption);
              kit::pressKey(vbKeyReturn);
          }},
         {"the box is gone", [] { return !kit::messageBox(); }, [&] { kit::closeWindow(form); }}},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(behindTheBox, "Step 2");
}

// The last read of the events a run makes before it keeps its results
// pumps whatever the pace: what a DoEvents within the interval left undrawn
// is drawn, and a Cancel waiting is handled.
TEST_F(PumpTest, PendingEventsArePumpedWhateverThePace) {
    installWithTestClock();
    FrmRun form;
    std::string skipped, pumped;
    form.cmdRun.onClick = [&] {
        form.lblCaption.Caption("Step 1");
        DoEvents();
        form.lblCaption.Caption("Step 2");
        DoEvents();  // within the interval: not drawn
        skipped = shown(form, form.lblCaption);
        DoPendingEvents();
        pumped = shown(form, form.lblCaption);
    };
    const std::string failure = kit::runScript(
        {{"the window is up", [&] { return kit::windowReady(form); },
          [&] { kit::click(form, form.cmdRun); }},
         {"the run is over", [&] { return !pumped.empty(); }, [&] { kit::closeWindow(form); }}},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(skipped, "Step 1");
    EXPECT_EQ(pumped, "Step 2");
}

// Every pump of the run draws (the clock moves past the interval each time),
// but only the caption changes: the tick box and the note are not repainted.
TEST_F(PumpTest, APumpRepaintsOnlyTheWidgetsWhoseModelChanged) {
    installWithTestClock();
    FrmRun form;
    PaintCounter caption, tick, note;
    form.cmdRun.onClick = [&] {
        widgetOf(form, form.lblCaption)->installEventFilter(&caption);
        widgetOf(form, form.chkMail)->installEventFilter(&tick);
        widgetOf(form, form.lblNote)->installEventFilter(&note);
        for (int step = 1; step <= 10; ++step) {
            form.lblCaption.Caption("Calculating " + std::to_string(step) + "/10");
            clock += 50ms;
            DoEvents();
        }
        for (QObject* counter : {&caption, &tick, &note})
            for (const Control* c : std::initializer_list<const Control*>{
                     &form.lblCaption, &form.chkMail, &form.lblNote})
                widgetOf(form, *c)->removeEventFilter(counter);
    };
    const std::string failure = kit::runScript(
        {{"the window is up", [&] { return kit::windowReady(form); },
          [&] { kit::click(form, form.cmdRun); }},
         {"the run is over", [&] { return shown(form, form.lblCaption) == "Calculating 10/10"; },
          [&] { kit::closeWindow(form); }}},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_GE(caption.paints, 5) << "the caption is painted as the run goes";
    EXPECT_EQ(tick.paints, 0);
    EXPECT_EQ(note.paints, 0);
}

// On the desktop's own clock: a run started from the event loop pumps until
// Cancel is clicked in the window; the click reaches the model mid-run.
TEST_F(PumpTest, CancelStopsARunThatPumpsEvents) {
    setUserInterface(std::make_shared<QtDriver>());
    FrmRun form;
    constexpr long kMostSteps = 20'000'000;
    long stoppedAt = 0;
    form.tmrRun.Interval(1);
    form.tmrRun.Enabled(false);
    form.cmdRun.onClick = [&] { form.tmrRun.Enabled(true); };
    form.tmrRun.onTimer = [&] {
        form.tmrRun.Enabled(false);
        long step = 1;
        for (; step <= kMostSteps && !form.cancelled; ++step) {
            form.lblCaption.Caption("Calculating " + std::to_string(step));
            DoEvents();
        }
        stoppedAt = step;
    };
    const std::string failure =
        kit::runScript({{"the window is up", [&] { return kit::windowReady(form); },
                         [&] { kit::click(form, form.cmdRun); }},
                        {"the run's captions show",
                         [&] { return shown(form, form.lblCaption).rfind("Calculating ", 0) == 0; },
                         [&] { kit::click(form, form.cmdCancel); }},
                        {"the run stopped", [&] { return stoppedAt > 0; },
                         [&] {
                             EXPECT_TRUE(form.cancelled);
                             EXPECT_LT(stoppedAt, kMostSteps);
                             EXPECT_EQ(shown(form, form.lblCaption),
                                       "Calculating " + std::to_string(stoppedAt - 1));
                             kit::closeWindow(form);
                         }}},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A script waits on a long run for as long as the run moves on, however
// far past its patience (a loaded machine), and gives up on a state that
// does not come while nothing moves. The script's patience is measured by a
// clock the test moves: each step of the run takes a tenth of the patience,
// the run three patiences, and a step goes on only once the script has
// looked at the run since the step before.
TEST_F(PumpTest, AScriptWaitsOnARunAsLongAsItMovesOn) {
    setUserInterface(std::make_shared<QtDriver>());
    FrmRun form;
    constexpr int kPatience = 1000, kStepMs = kPatience / 10, kRunMs = 3 * kPatience;
    long long now = 0;
    int looks = 0;
    kit::setScriptClock([&now] { return now; });
    bool over = false;
    form.tmrRun.Interval(1);
    form.tmrRun.Enabled(false);
    form.cmdRun.onClick = [&] { form.tmrRun.Enabled(true); };
    form.tmrRun.onTimer = [&] {
        form.tmrRun.Enabled(false);
        for (int step = 1; now < kRunMs; ++step) {
            now += kStepMs;  // a slow step of work
            form.lblCaption.Caption("Calculating " + std::to_string(step));
            // Until the script has looked again (the look changes `looks`
            // inside DoEvents, which the compiler cannot see).
            const int seen = looks;
            do {
                DoEvents();
            } while (looks == seen);
        }
        over = true;
    };
    const std::string failure = kit::runScript(
        {{"the window is up", [&] { return kit::windowReady(form); },
          [&] { kit::click(form, form.cmdRun); }},
         {"the run is over", [&] { return over; }, [&] { kit::closeWindow(form); },
          [&] {
              ++looks;
              return form.lblCaption.Caption();
          }}},
        [&] { form.ShowModal(); }, kPatience);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(over);
    EXPECT_GE(now, kRunMs);

    FrmRun still;
    const std::string stuck = kit::runScript(
        {{"the window is up", [&] { return kit::windowReady(still); }, {}},
         {"a caption that never comes",
          [] { return false; },
          {},
          [&] {
              now += kStepMs;  // the clock goes on while nothing moves
              return still.lblCaption.Caption();
          }}},
        [&] { still.ShowModal(); }, kPatience);
    kit::setScriptClock({});
    EXPECT_EQ(stuck.rfind("step 'a caption that never comes' never became ready (in front: ", 0),
              0u)
        << stuck;
}

// A later step waiting on what never comes ends the session once the
// program has done nothing for a while, long before the script's patience,
// and the failure says what was in front. The clock moves half a second at
// each look, as a real one would between ticks.
TEST_F(PumpTest, AScriptGivesUpOnceTheProgramHasBeenQuiet) {
    setUserInterface(std::make_shared<QtDriver>());
    FrmRun form;
    long long now = 0;
    kit::setScriptClock([&now] { return now; });
    const std::string failure =
        kit::runScript({{"the window is up", [&] { return kit::windowReady(form); }, {}},
                        {"a caption that never comes",
                         [&] {
                             now += 500;
                             return false;
                         },
                         {}}},
                       [&] { form.ShowModal(); });
    kit::setScriptClock({});
    EXPECT_EQ(failure.rfind("step 'a caption that never comes' never became ready: the program "
                            "did nothing for 10 s (in front: FrmRun; the focus on: ",
                            0),
              0u)
        << failure;
    EXPECT_LT(now, 60000) << "the script waited for its patience";
}

// A step's check that lets events through (as one that brings a window
// forward does) never runs another step inside it: each step acts once, in
// order, and the one after it waits until the check has returned.
TEST_F(PumpTest, AStepsCheckNeverRunsAnotherStepInsideIt) {
    setUserInterface(std::make_shared<QtDriver>());
    FrmRun form;
    bool checking = false;
    std::vector<std::string> acts;
    auto lettingEventsThrough = [&] {
        if (checking) return true;  // asked again from inside itself
        checking = true;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 100) QApplication::processEvents();
        checking = false;
        return true;
    };
    const std::string failure =
        kit::runScript({{"the window is up", [&] { return kit::windowReady(form); }, {}},
                        {"first", lettingEventsThrough,
                         [&] { acts.push_back(checking ? "first inside a check" : "first"); }},
                        {"second", lettingEventsThrough,
                         [&] {
                             acts.push_back(checking ? "second inside a check" : "second");
                             kit::closeWindow(form);
                         }}},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(acts, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace tds::ui::qt
