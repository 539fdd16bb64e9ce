// Every window of the component as a clerk at a 1280 x 800 screen sees it:
// opened through TDSMain (and through the buttons of the windows before it)
// on a demo folder, drawn by the desktop frontend, and measured as drawn. A
// window must fit the screen; every control it shows lies inside the window
// and inside its frame; no two controls a person works with overlap; a label
// stands on the row of the box it names, left of it; the tab order runs row
// by row, left to right, through what a person fills in, and only then to the
// buttons that end the window; every heading of a grid or list is whole in
// its cell; an amount column is as wide as its widest figure and right-aligned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "apps/tds/demo_data.h"
#include "apps/tds/gui_host.h"
#include "apps/tds/gui_test_support.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "mail/processing_report.h"
#include "platform/grid/spread.h"
#include "platform/os/component_folder.h"
#include "platform/report/viewer/viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/ui/record_list.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;
namespace kit = ui::qt::testkit;

// ---------------------------------------------------------------- what is seen

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    int centreY() const { return y + h / 2; }
    bool inside(const Rect& outer) const {
        return x >= outer.x && y >= outer.y && right() <= outer.right() &&
               bottom() <= outer.bottom();
    }
    bool overlaps(const Rect& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    // On one row with `o`: their tops are less than half the lower one's
    // height apart (a tall list beside a box shares the box's row, a button
    // that spans two rows stands on the first).
    bool sameRow(const Rect& o) const {
        return std::abs(y - o.y) < std::max(4, std::min(h, o.h) / 2);
    }
};

std::string nameOf(const ui::Control& c) {
    return c.Name() + (c.Index() >= 0 ? "(" + std::to_string(c.Index()) + ")" : "");
}

// A control a person types into or chooses in, which a label names: a box,
// a list, a date, or a check box whose own caption does not say what it is
// ("Yes" in a month's row).
bool isBox(const ui::Control& c) {
    if (auto* check = dynamic_cast<const ui::CheckBox*>(&c))
        return ui::qt::shownCaption(check->Caption()).size() <= 3;
    return dynamic_cast<const ui::TextBox*>(&c) || dynamic_cast<const ui::ComboBox*>(&c) ||
           dynamic_cast<const ui::MaskEdBox*>(&c) || dynamic_cast<const ui::DTPicker*>(&c);
}

// A control a person works with (the focus can rest on it); frames and
// picture boxes hold controls or a picture.
bool isInput(const ui::Control& c) {
    return c.focusable() && !dynamic_cast<const ui::Timer*>(&c) &&
           !dynamic_cast<const ui::Menu*>(&c) && !dynamic_cast<const ui::PictureBox*>(&c) &&
           !dynamic_cast<const ui::Frame*>(&c);
}

// A button that ends its window (it closes it, with or without keeping
// what was done): a person reaches it by Tab after everything to fill in.
bool endsWindow(const ui::Control& c) {
    auto* button = dynamic_cast<const ui::CommandButton*>(&c);
    if (!button) return false;
    std::string caption;
    for (char ch : ui::qt::shownCaption(button->Caption()))
        caption += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* ending : {"ok", "cancel", "close", "close window", "save", "submit", "exit"})
        if (caption == ending) return true;
    return false;
}

// A column of figures that are amounts: every text in it a figure, some of
// them of three digits or more, none a code written with a leading zero
// ("01"), and its heading names no identifier, serial number, count or
// period (ids, "Sr. No.", months, years and codes are figures too, but no
// amounts).
bool amountColumn(const kit::ColumnView& c) {
    if (c.figureCells == 0 || c.otherCells > 0 || !c.largeFigures || c.codeFigures) return false;
    std::vector<std::string> headings = c.headings;
    headings.push_back(c.header);
    for (const std::string& heading : headings) {
        std::string word;
        auto names = [&] {
            static const std::set<std::string> notAmounts = {
                "id",    "no",     "code", "sr",    "srl", "srlno",   "serial", "empid",
                "month", "months", "year", "years", "pin", "pincode", "days"};
            const bool found = notAmounts.count(word) > 0;
            word.clear();
            return found;
        };
        for (char ch : heading + " ") {
            if (std::isalnum(static_cast<unsigned char>(ch))) {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            } else if (!word.empty() && names()) {
                return false;
            }
        }
    }
    return true;
}

// Where a window's own description gives an amount column another alignment:
// the declaration list's "Made" keeps the list's own (left).
bool keepsItsOwnAlignment(const ui::Form& form, const kit::ColumnView& c) {
    return form.Name() == "frmDecalarationList" && c.header == "Made";
}

// Lists and grids whose columns may hold amounts.
bool hasColumns(const ui::Control& c) {
    return dynamic_cast<const grid::Spread*>(&c) || dynamic_cast<const ui::RecordList*>(&c) ||
           dynamic_cast<const ui::ListView*>(&c) || dynamic_cast<const ui::FlexGrid*>(&c) ||
           dynamic_cast<const ui::EmployeeGrid*>(&c);
}

struct Seen {
    ui::Control* control;
    Rect rect;  // in the window
};

// The controls the window shows, with where they are drawn, in tab order.
std::vector<Seen> shownControls(const ui::Form& form) {
    std::vector<Seen> shown;
    std::vector<ui::Control*> all = form.controls();
    std::stable_sort(all.begin(), all.end(),
                     [](ui::Control* a, ui::Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (ui::Control* c : all) {
        auto view = kit::widgetOf(form, *c);
        if (!view || !view->visible) continue;
        shown.push_back({c, {view->x, view->y, view->width, view->height}});
    }
    return shown;
}

const Seen* seenOf(const std::vector<Seen>& shown, const ui::Control* c) {
    for (const Seen& s : shown)
        if (s.control == c) return &s;
    return nullptr;
}

bool within(const ui::Control& c, const ui::Control& container) {
    for (const ui::Control* x = c.Container(); x; x = x->Container())
        if (x == &container) return true;
    return false;
}

// Everything a person at a 1280 x 800 screen needs of the window as it is
// drawn now. `layer`: a panel shown over the window (its controls are then
// checked against each other and against the panel only).
void expectFitsAPerson(const ui::Form& form, const ui::Control* layer = nullptr) {
    SCOPED_TRACE("window " + form.Name());
    const kit::ScreenRect at = kit::windowOnScreen(form);
    const kit::ScreenRect screen = kit::screenArea();
    // The window manager's frame: a title bar above, thin edges round it.
    EXPECT_LE(at.width + 8, 1280) << "wider than the screen";
    EXPECT_LE(at.height + 30, 800) << "higher than the screen";
    EXPECT_GE(at.x, screen.x) << "left of the screen";
    EXPECT_GE(at.y, screen.y) << "above the screen";
    EXPECT_LE(at.x + at.width, screen.x + screen.width) << "right of the screen";
    EXPECT_LE(at.y + at.height, screen.y + screen.height) << "below the screen";
    // A window given a colour of its own (not a system colour) shows its face in it.
    if ((form.BackColor() & 0x80000000L) == 0) {
        EXPECT_EQ(kit::windowFaceColour(form), form.BackColor()) << "the window's face";
    }
    // Its title bar shows its caption whole.
    EXPECT_EQ(kit::titleShortBy(form), 0)
        << "the title \"" << kit::windowTitle(form) << "\" is cut";

    // The window says where each of its controls stands; the frontend guesses nothing.
    for (ui::Control* c : form.controls()) {
        if (dynamic_cast<ui::Timer*>(c) || dynamic_cast<ui::Menu*>(c)) continue;
        EXPECT_TRUE(c->Width() > 0 || c->Height() > 0) << nameOf(*c) << " has no place";
    }

    const Rect window{0, 0, at.width, at.height};
    const std::vector<Seen> shown = shownControls(form);
    for (const Seen& s : shown) {
        SCOPED_TRACE(nameOf(*s.control));
        EXPECT_GT(s.rect.w, 0);
        EXPECT_GT(s.rect.h, 0);
        EXPECT_TRUE(s.rect.inside(window)) << "outside the window";
        if (const ui::Control* box = s.control->Container()) {
            if (const Seen* container = seenOf(shown, box)) {
                EXPECT_TRUE(s.rect.inside(container->rect)) << "outside " << nameOf(*box);
            }
        }
        if (auto view = kit::widgetOf(form, *s.control); view && !view->text.empty()) {
            EXPECT_TRUE(view->textFits) << "its text \"" << view->text << "\" is cut";
        }
    }

    // A small button set into a list's or grid's corner (the selection
    // lists' "<") sits on it by design.
    auto setInto = [&](const Seen& small) {
        if (!dynamic_cast<const ui::CommandButton*>(small.control)) return false;
        for (const Seen& big : shown)
            if (big.control != small.control && hasColumns(*big.control) &&
                small.rect.inside(big.rect))
                return true;
        return false;
    };
    auto inLayer = [&](const ui::Control& c) { return layer && within(c, *layer); };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Seen& a = shown[i];
        if (!isInput(*a.control) || setInto(a)) continue;
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Seen& b = shown[j];
            if (!isInput(*b.control) || setInto(b) || inLayer(*a.control) != inLayer(*b.control))
                continue;
            EXPECT_FALSE(a.rect.overlaps(b.rect))
                << nameOf(*a.control) << " and " << nameOf(*b.control) << " overlap";
        }
    }

    // A frame or panel covers no control that is not inside it.
    for (const Seen& box : shown) {
        if (!dynamic_cast<const ui::Frame*>(box.control) &&
            !dynamic_cast<const ui::PictureBox*>(box.control))
            continue;
        for (const Seen& s : shown) {
            if (!isInput(*s.control) || within(*s.control, *box.control) ||
                inLayer(*s.control) != inLayer(*box.control) || (layer && box.control == layer))
                continue;
            EXPECT_FALSE(s.rect.overlaps(box.rect))
                << nameOf(*box.control) << " covers " << nameOf(*s.control);
        }
    }

    // A label names the box that follows it in tab order: on one row, left of it,
    // with nothing shown between them. A label above the box heads a column.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        auto* label = dynamic_cast<ui::Label*>(shown[i].control);
        const Seen& box = shown[i + 1];
        if (!label || !isBox(*box.control) || label->Caption().empty()) continue;
        const Rect& l = shown[i].rect;
        const Rect& b = box.rect;
        if (l.bottom() <= b.y) continue;
        SCOPED_TRACE("label \"" + label->Caption() + "\" naming " + nameOf(*box.control));
        EXPECT_TRUE(l.sameRow(b)) << "not on the row of its box";
        EXPECT_LE(l.right(), b.x + 2) << "not left of its box";
        for (const Seen& other : shown) {
            if (other.control == label || other.control == box.control) continue;
            const Rect& o = other.rect;
            if (o.x >= l.right() && o.right() <= b.x && o.y < b.bottom() && l.y < o.bottom() &&
                !within(*box.control, *other.control))
                ADD_FAILURE() << nameOf(*other.control) << " stands between the label and its box";
        }
    }

    // Tab order: in each container, the next stop is on the same row further
    // right or on a lower row, or it starts the next group of fields, right of
    // the stop before (fields standing in groups side by side are walked one
    // group down before the next); the buttons that end the window come after
    // everything else a person fills in or presses, in the same reading order.
    // Another button follows the boxes it works on wherever it stands (a
    // transfer or break-up button after the amounts it takes), so it is not
    // walked here: the tab-order table of every window holds where it comes.
    auto inReadingOrder = [&](bool ending) {
        const Seen* previous = nullptr;
        for (const Seen& s : shown) {
            const bool button = dynamic_cast<const ui::CommandButton*>(s.control) != nullptr;
            if (!isInput(*s.control) || !s.control->TabStop() || setInto(s) ||
                endsWindow(*s.control) != ending || (button && !ending))
                continue;
            if (previous && previous->control->Container() == s.control->Container()) {
                const Rect& p = previous->rect;
                const bool onward =
                    s.rect.sameRow(p) ? s.rect.x > p.x : s.rect.y > p.y || s.rect.x >= p.right();
                EXPECT_TRUE(onward) << "Tab goes from " << nameOf(*previous->control) << " back to "
                                    << nameOf(*s.control);
            }
            previous = &s;
        }
    };
    inReadingOrder(false);
    inReadingOrder(true);
    // A button ending a frame or panel (its "Ok") comes after what is filled in there.
    auto tabStop = [&](const Seen& s) {
        return isInput(*s.control) && s.control->TabStop() && !setInto(s);
    };
    // A panel shown over the window has its own way out.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!tabStop(shown[i]) || !endsWindow(*shown[i].control)) continue;
        const ui::Control* ended = shown[i].control->Container();
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const ui::Control& later = *shown[j].control;
            if (!tabStop(shown[j]) || endsWindow(later) || (ended && !within(later, *ended)) ||
                inLayer(later) != inLayer(*shown[i].control))
                continue;
            ADD_FAILURE() << "Tab reaches " << nameOf(*shown[i].control) << ", which ends "
                          << (ended ? nameOf(*ended) : "the window") << ", before "
                          << nameOf(later);
            break;
        }
    }

    // A report viewer's search box shows its hint (and the word typed) whole.
    for (const Seen& s : shown) {
        if (!dynamic_cast<const report::ReportViewer*>(s.control)) continue;
        EXPECT_TRUE(kit::reportSearchBox(form, *s.control).textFits)
            << nameOf(*s.control) << "'s search box cuts its text";
    }

    for (const Seen& s : shown) {
        if (!hasColumns(*s.control)) continue;
        // Every column shows without a sideways scroll wherever the screen
        // leaves the window room to grow by what they need.
        if (const int beyond = kit::tableOverflow(form, *s.control); beyond > 0) {
            EXPECT_GT(at.width + 8 + beyond, screen.width)
                << nameOf(*s.control) << "'s columns run " << beyond
                << " px past what it shows, while the screen has room for them";
        }
        // The corner's caption over the row numbers ("Srlno") is whole too.
        if (dynamic_cast<const grid::Spread*>(s.control)) {
            const auto corner = kit::gridHeader(form, *s.control, 0);
            EXPECT_TRUE(!corner || corner->textFits)
                << nameOf(*s.control) << " corner \"" << corner->text << "\" is cut";
        }
        const std::vector<kit::ColumnView> columns = kit::tableColumns(form, *s.control);
        for (const kit::ColumnView& c : columns) {
            if (c.hidden || c.width == 0) continue;
            EXPECT_TRUE(c.headingsFit)
                << nameOf(*s.control) << " heading \"" << c.cutHeading << "\" is cut";
            if (amountColumn(c) && !keepsItsOwnAlignment(form, c)) {
                EXPECT_EQ(c.figuresRightAligned, c.figureCells)
                    << nameOf(*s.control) << " amount column \"" << c.header
                    << "\" is not right-aligned";
            }
            // A text is cut only where the list has no room left to show it:
            // none beside its last column, none in a column wider than its
            // texts and heading need.
            if (dynamic_cast<const ui::EmployeeGrid*>(s.control) && c.widestText > c.width) {
                EXPECT_LE(kit::tableSpareWidth(form, *s.control), 2)
                    << nameOf(*s.control) << " column \"" << c.header << "\" cuts \""
                    << c.widestTextText << "\" with room to spare beside the last column";
                for (const kit::ColumnView& other : columns) {
                    if (other.hidden || other.width == 0 || &other == &c) continue;
                    const int room =
                        other.width - std::max(other.widestText, other.headingWordWidth);
                    EXPECT_LE(room, 2) << nameOf(*s.control) << " column \"" << c.header
                                       << "\" cuts \"" << c.widestTextText << "\" while \""
                                       << other.header << "\" has " << room << " px to spare";
                }
            }
            if (c.widestFigure == 0) continue;
            EXPECT_GE(c.width, c.widestFigure)
                << nameOf(*s.control) << " column \"" << c.header << "\" is " << c.width
                << " px wide for the figure " << c.widestFigureText;
        }
    }
}

// ---------------------------------------------------------------- the script

ui::Form* openWindow(const std::string& name) {
    for (ui::Form* f : ui::Form::loadedForms())
        if (f->Name() == name && kit::windowOpen(*f)) return f;
    return nullptr;
}

ui::Control& controlOf(ui::Form& form, const std::string& name, int index = -1) {
    ui::Control* c = form.findControl(name, index);
    if (!c) throw std::logic_error(form.Name() + " has no control " + name);
    return *c;
}

// A message box in front is answered (No where it asks, else its default)
// and told on the test's log; true when there was one.
bool answerMessageBox() {
    auto box = kit::messageBox();
    if (!box) return false;
    std::fprintf(stderr, "message: %s\n", box->text.c_str());
    if (!kit::clickDialogButton("&No") && !kit::clickDialogButton("No"))
        kit::pressKey(ui::vbKeyReturn);
    return true;
}

std::string screenshotPath(const std::string& name) {
    return screenshotFile("layout_" + name);
}

// One window of the walk: how a person opens it from the window before it,
// what is checked once it is up, the windows it opens in turn, and how the
// person leaves it.
struct Visit {
    std::string window;
    std::function<void(ui::Form& from)> open;
    std::function<void(ui::Form& self)> inside = {};
    std::vector<Visit> next = {};
    std::function<void(ui::Form& self)> leave = {};
    // When `inside` changed what the window shows: the state to wait for,
    // after which the window is checked again.
    std::function<bool(ui::Form& self)> changed = {};
    // Whether `inside` clicks into a box and types: it then waits until the
    // window has the keyboard (a window manager gives it a moment after the
    // window is shown), as a click before that lands in a window that is not
    // active yet, and the window's activation that follows puts the focus
    // back on its first box, where the typing then goes.
    bool typesInside = false;
};

// A panel the window shows over its other controls (a filter frame, the
// error list): how a person opens it in the window, and closes it again.
struct Panel {
    std::string name;
    std::function<void(ui::Form&)> open;
    std::function<void(ui::Form&)> close;
    bool overOthers = true;  // false: it opens in room kept free for it
};

void clickControl(ui::Form& form, const std::string& name, int index = -1) {
    kit::click(form, controlOf(form, name, index));
}

// Opens by a click on a control of the window before.
std::function<void(ui::Form&)> byClicking(std::string name) {
    return [name](ui::Form& from) { clickControl(from, name); };
}

void leaveAsAPersonWould(ui::Form& form) {
    for (const char* caption : {"&Close", "Close", "&Cancel", "Cancel", "Close Window", "X"}) {
        for (ui::Control* c : form.controls()) {
            auto* b = dynamic_cast<ui::CommandButton*>(c);
            if (b && b->Caption() == caption && b->reachable()) {
                kit::click(form, *b);
                return;
            }
        }
    }
    kit::closeWindow(form);
}

class Walk {
  public:
    std::vector<kit::Step> steps;
    std::vector<std::string> seen;

    void add(const Visit& v, const std::string& from) {
        auto found = std::make_shared<ui::Form*>(nullptr);
        if (v.open)
            steps.push_back({"open " + v.window + " from " + from, {}, [this, v, from] {
                                 v.open(*forms_.at(from));
                             }});
        steps.push_back({v.window + " is up",
                         [v, found] {
                             if (answerMessageBox()) return false;
                             *found = openWindow(v.window);
                             return *found != nullptr &&
                                    (!v.typesInside || kit::windowReady(**found));
                         },
                         [this, v, found] {
                             ui::Form& f = **found;
                             forms_[v.window] = &f;
                             seen.push_back(v.window);
                             kit::redraw();
                             expectFitsAPerson(f);
                             EXPECT_TRUE(kit::grab(&f, screenshotPath(v.window)));
                             if (v.inside) v.inside(f);
                         }});
        if (v.changed) {
            steps.push_back(
                {v.window + " shows the change",
                 [this, v] { return !answerMessageBox() && v.changed(*forms_.at(v.window)); },
                 [this, v] {
                     ui::Form& f = *forms_.at(v.window);
                     kit::redraw();
                     expectFitsAPerson(f);
                     EXPECT_TRUE(kit::grab(&f, screenshotPath(v.window + "_changed")));
                 }});
        }
        for (const Visit& n : v.next) add(n, v.window);
        for (const Panel& p : panelsOf[v.window]) addPanel(p, v.window);
        panelsOf.erase(v.window);
        steps.push_back({"leave " + v.window, {}, [this, v] {
                             ui::Form& f = *forms_.at(v.window);
                             if (v.leave)
                                 v.leave(f);
                             else
                                 leaveAsAPersonWould(f);
                         }});
        steps.push_back({v.window + " is closed",
                         [v] {
                             if (answerMessageBox()) return false;
                             return openWindow(v.window) == nullptr;
                         },
                         {}});
    }

    // The panels checked in each window (the first time it is walked), after
    // the windows it opens.
    std::map<std::string, std::vector<Panel>> panelsOf;

  private:
    void addPanel(const Panel& p, const std::string& window) {
        auto shown = [this, p, window](bool wanted) {
            ui::Form& f = *forms_.at(window);
            auto view = kit::widgetOf(f, controlOf(f, p.name));
            return view && view->visible == wanted;
        };
        steps.push_back({"open " + p.name + " in " + window, {}, [this, p, window] {
                             p.open(*forms_.at(window));
                         }});
        steps.push_back({p.name + " is shown",
                         [shown] { return !answerMessageBox() && shown(true); },
                         [this, p, window] {
                             ui::Form& f = *forms_.at(window);
                             kit::redraw();
                             expectFitsAPerson(f, p.overOthers ? &controlOf(f, p.name) : nullptr);
                             EXPECT_TRUE(kit::grab(&f, screenshotPath(window + "_" + p.name)));
                             p.close(f);
                         }});
        steps.push_back(
            {p.name + " is hidden", [shown] { return !answerMessageBox() && shown(false); }, {}});
    }

    std::map<std::string, ui::Form*> forms_;
};

// ---------------------------------------------------------------- the folder

class LayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = kit::startDisplay(); !why.empty()) GTEST_SKIP() << why;
        folder = makeDemoFolder("tds-layout-", months(), employees());
        os::setComponentFolder(folder.string());
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
        opened = openDataFolder(folder.string());
        host = std::make_unique<TDSMain>();
        // The demo's tds.ini turns on every switch of the host, so every
        // control the switches can show is shown.
        connectComponent(*host, opened);
    }
    // How many payroll months the demo folder has processed, for how many people.
    virtual int months() const { return kDefaultDemoMonths; }
    virtual int employees() const { return demotest::kEmployees; }
    void TearDown() override {
        host.reset();
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(nullptr);
        opened = {};
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    void walk(const Visit& top, const std::function<void()>& show,
              std::map<std::string, std::vector<Panel>> panels = {}) {
        const std::size_t warned = kit::qtWarnings().size();
        Walk w;
        w.panelsOf = std::move(panels);
        w.add(top, "");
        const std::string failure = kit::runScript(w.steps, show);
        EXPECT_EQ(failure, "");
        seen = w.seen;
        // The windows are drawn and edited without a complaint of Qt's (the
        // machine's own set-up, such as a missing runtime folder, aside).
        const std::vector<std::string> warnings = kit::qtWarnings();
        for (std::size_t i = warned; i < warnings.size(); ++i)
            if (warnings[i].rfind("QStandardPaths:", 0) != 0)
                ADD_FAILURE() << "Qt: " << warnings[i];
    }

    fs::path folder;
    OpenedFolder opened;
    std::unique_ptr<TDSMain> host;
    std::vector<std::string> seen;
};

// At the year's end, when the fourth quarter has deductees and tax still to
// deduct to list.
class YearEndLayoutTest : public LayoutTest {
  protected:
    int months() const override { return 12; }
};

// A large employer: the lists and grids hold thousands of rows, and the
// totals run to more digits.
class LargeEmployerLayoutTest : public LayoutTest {
  protected:
    int employees() const override { return 3000; }
};

// ---------------------------------------------------------------- the windows

// A person's choice in a drop-down list (the model's own action; every window
// is redrawn after it, as after a choice in the drawn list).
void choose(ui::Form& form, const std::string& list, const std::string& item) {
    ui::Form::dispatch([&] { form.control<ui::ComboBox>(list).userSelect(item); });
    kit::redraw();
}

// The declaration entry with a head chosen, then the button that head shows.
// In a calculator with a date of retirement, a tick on the date (a click on
// its check box) shows the panels of inputs that hang on it, `dated`.
Visit calculator(const std::string& window, const std::string& head, const std::string& button,
                 std::vector<std::string> dated = {}) {
    Visit v{window, [head, button](ui::Form& entry) {
                choose(entry, "cmbDecalarationType", head);
                clickControl(entry, button);
            }};
    if (dated.empty()) return v;
    v.inside = [](ui::Form& self) {
        ui::Control& date = controlOf(self, "DTP");
        const auto view = kit::widgetOf(self, date);
        kit::clickAt(self, date, 7, view->height / 2);
    };
    v.changed = [dated](ui::Form& self) {
        for (const std::string& panel : dated) {
            const auto view = kit::widgetOf(self, controlOf(self, panel));
            if (!view || !view->visible) return false;
        }
        return true;
    };
    return v;
}

// The drawn box on the row of the label that shows `caption`, right of it.
const ui::Control* boxBesideLabel(const ui::Form& form, const std::string& caption) {
    const std::vector<Seen> shown = shownControls(form);
    for (const Seen& l : shown) {
        auto* label = dynamic_cast<ui::Label*>(l.control);
        if (!label || label->Caption() != caption) continue;
        const Seen* best = nullptr;
        for (const Seen& b : shown)
            if (isBox(*b.control) && b.rect.x >= l.rect.right() &&
                std::abs(b.rect.centreY() - l.rect.centreY()) <= b.rect.h / 2 &&
                (!best || b.rect.x < best->rect.x))
                best = &b;
        return best ? best->control : nullptr;
    }
    return nullptr;
}

TEST_F(LayoutTest, ProjectionWindows) {
    // The summary made as large as the screen allows where it stands (its
    // border dragged to the screen's corner): its grid and buttons follow.
    auto designed = std::make_shared<std::pair<int, int>>();
    auto empIdAt = std::make_shared<int>(0);
    Visit summary{
        "frmTDSSummary",
        {},
        [designed](ui::Form& self) {
            *designed = kit::windowSize(self);
            const kit::ScreenRect at = kit::windowOnScreen(self), screen = kit::screenArea();
            kit::resizeWindow(self, screen.x + screen.width - at.x - 8,
                              screen.y + screen.height - at.y - 30);
        },
        {{"FrmTDSTransferToMonth", byClicking("CmdTransfer")},
         {"FrmCrystalReportPreview",
          [](ui::Form& from) { kit::clickGridCell(from, controlOf(from, "fpGrid"), 1, 4); },
          {},
          {{"frmrptMarginSetup", byClicking("cmdMargingSetup")}}}},
        {},
        [designed](ui::Form& self) {
            const auto grid = kit::widgetOf(self, controlOf(self, "fpGrid"));
            const auto close = kit::widgetOf(self, controlOf(self, "cmdClose"));
            const auto [width, height] = kit::windowSize(self);
            // (It opens as wide as its columns need, so it gains less in width.)
            return grid && close && width > designed->first + 20 &&
                   height > designed->second + 100 && grid->width > width - 10 &&
                   close->y + close->height > height - 10;
        }};
    walk({"FrmProjection",
          {},
          {},
          {{"FrmPANList",
            byClicking("cmdShowList"),
            // Where the first employee's id is drawn: "Show" at the row's end
            // (and the settings it opens) leave the list where it was.
            [empIdAt](ui::Form& self) {
                *empIdAt = kit::gridCell(self, controlOf(self, "fpGrid"), 1, 1)->x;
            },
            {{"frmProjectionInformation",
              [](ui::Form& from) { kit::clickGridCell(from, controlOf(from, "fpGrid"), 6, 1); }}},
            [empIdAt](ui::Form& self) {
                kit::redraw();
                const auto empId = kit::gridCell(self, controlOf(self, "fpGrid"), 1, 1);
                EXPECT_TRUE(empId->shown);
                EXPECT_EQ(empId->x, *empIdAt) << "the Empid column moved out of view";
                leaveAsAPersonWould(self);
            }},
           {"FrmSelectConstraints",
            byClicking("CmdProjection"),
            {},
            {},
            [](ui::Form& self) { clickControl(self, "CmdSubmit"); }},
           {"FrmSelectEmployees", {}, {}, {}, [](ui::Form& self) { clickControl(self, "CmdOk"); }},
           summary}},
         [&] { host->ShowProjectionWindow(); });
}

TEST_F(LayoutTest, ComputationWindow) {
    walk({"frmTDSComputation",
          {},
          [](ui::Form& self) {
              // The list shows the employees; the one a person chooses is computed.
              kit::clickListItem(self, controlOf(self, "EmployeeList1"), 1);
          },
          {{"FrmCrystalReportPreview", byClicking("CmdPrint")}},
          {},
          // The computation's lines are shown.
          [](ui::Form& self) {
              auto& grid = self.control<grid::Spread>("fpGrid");
              return grid.GetText(1, 2) == "Employee Code : E0002" && grid.MaxRows() > 5 &&
                     self.Enabled();
          }},
         [&] { host->ShowComputationWindow(); });
}

TEST_F(LayoutTest, DeclarationWindows) {
    Visit monthly{
        "frmDeclarationMonthlyInput",
        [](ui::Form& entry) {
            choose(entry, "cmbDecalarationType", "Rent Paid by Employee (HRA)");
            clickControl(entry, "cmdMonthlyDeclared");
        },
        [](ui::Form& self) {
            // A January amount typed in the box beside "January" is January's.
            const ui::Control* box = boxBesideLabel(self, "January");
            ASSERT_NE(box, nullptr) << "no box beside January";
            kit::click(self, *box);
            kit::pressKey(ui::vbKeyEnd);
            for (std::size_t i = static_cast<const ui::TextBox*>(box)->Text().size(); i > 0; --i)
                kit::pressKey(ui::vbKeyBack);
            kit::typeText("1500");
            EXPECT_EQ(self.control<ui::TextBox>("txtAmt", 1).Text(), "1500");
            for (int m = 2; m <= 12; ++m)
                EXPECT_NE(self.control<ui::TextBox>("txtAmt", m).Text(), "1500") << "month " << m;
        },
        {},
        {},
        {},
        true};
    Visit entry{
        "frmDecalarationDetail",
        byClicking("CmdNew"),
        {},
        {monthly,
         calculator("frmNSCFrmInterestCalculator", "Interest on NSC VIII", "cmdNSCCalculator"),
         calculator("frmGrativityCalculation", "Gratuity TaxFree", "cmdNSCCalculator",
                    {"picLastEmployerSal"}),
         calculator("frmLeaveEncashmentCalculation", "Leave Encashment Exemption",
                    "cmdNSCCalculator", {"Pic1", "Pic2", "Pic3", "Pic4"})}};
    walk({"FrmDeclarationEmployeeList",
          {},
          {},
          {{"frmDecalarationList", byClicking("cmdShowDetails"), {}, {entry}},
           {"frmMultipleEntryDeclaration",
            byClicking("cmdShowAllDetails"),
            {},
            {{"frmimportDeclaration", byClicking("cmdImportFromExcel")}}},
           {"frmEmployeeDeclarationReport", byClicking("cmdPrint")},
           {"frmProjectionInformation", byClicking("cmdProjectionSettings")},
           {"frmRentFreeAccomdation", byClicking("CmdRentFreeSettings")},
           {"frmPerksMotarCar", byClicking("Command1")},
           {"frmTdsAdjustmentList",
            byClicking("cmdShowTdsAdjustment"),
            {},
            {{"frmTdsAdjustmentDetail", byClicking("CmdNew")}}}}},
         [&] { host->ShowDeclartionWindow(); });
}

// The challan register, the challan window from New and from Modify with its
// filter panels, the banks and the online payment.
Visit challanWindows() {
    Visit entry{"frmChallanAddEdit",
                byClicking("CmdNew"),
                {},
                {{"FrmChequePrintingBrowse",
                  byClicking("cmdAddBank"),
                  {},
                  {{"FrmChequePrintingBank", byClicking("CmdNew")}}}},
                [](ui::Form& self) { clickControl(self, "CmdCancel"); }};
    return {"frmChallans",
            {},
            {},
            {entry,
             {"frmChallanAddEdit",
              byClicking("CmdModify"),
              {},
              {},
              [](ui::Form& self) { clickControl(self, "CmdCancel"); }},
             {"FrmOnlinePaymentProcedure",
              byClicking("cmdOnlinePayment"),
              {},
              {{"FrmOnlinePaymentFAQ", byClicking("CmdFAQ")}}}}};
}
std::map<std::string, std::vector<Panel>> challanPanels() {
    return {
        {"frmChallanAddEdit",
         {{"FrameMonthFilter", byClicking("CmdMonthFilter"), byClicking("CmdMonthOk")},
          {"FramePaymentFilter", byClicking("CmdPaymentsFilter"), byClicking("CmdPaymentOk")},
          {"frameInterestdetails", byClicking("cmdIntBreakup"), byClicking("cmdFrameOk"), false}}}};
}

TEST_F(LayoutTest, ChallanWindows) {
    walk(
        challanWindows(), [&] { host->ShowChallanWindow(); }, challanPanels());
}

// The register of a large employer's challans shows its totals whole.
TEST_F(LargeEmployerLayoutTest, ChallanWindows) {
    walk(
        challanWindows(), [&] { host->ShowChallanWindow(); }, challanPanels());
}

TEST_F(LayoutTest, IncomeTaxSettings) {
    walk({"frmIncomeTaxSettings"}, [&] { host->ShowIncomeTaxSettings(); });
}

// The fourth quarter at the year's end: the tax still to deduct is listed,
// and the quarter's deductees include the PAN the office keyed in a letter
// short, so Proceed opens the error panel.
TEST_F(YearEndLayoutTest, ReturnWindows) {
    walk({"FrmReturnInfo",
          {},
          [](ui::Form& self) { choose(self, "CmbQuarter", "Quarter 4 (January-March)"); },
          {{"FrmTaxPaymentDates", byClicking("CmdDateOfTaxDeductions")},
           {"frmTDStobededucted", byClicking("CmdOk")},
           {"FrmQuarterlyReturn"}}},
         [&] { host->ShowReturnWindow(); },
         {{"FrmQuarterlyReturn",
           {// Proceed finds the demo's faults and lists them in the panel; a
            // person drags it by its background and closes it with "X".
            {"PicErrors", byClicking("CmdOk"),
             [](ui::Form& self) {
                 auto& panel = controlOf(self, "PicErrors");
                 const auto before = kit::widgetOf(self, panel);
                 kit::dragControl(self, panel, {5, 5}, {-95, 45});
                 kit::redraw();
                 const auto after = kit::widgetOf(self, panel);
                 EXPECT_EQ(after->x, before->x - 100) << "the panel follows the mouse";
                 EXPECT_EQ(after->y, before->y + 40);
                 clickControl(self, "CmdErrorClose");
             }},
            // "View Errors" brings the list back.
            {"PicErrors", byClicking("CmdViewErrorList"), byClicking("CmdErrorClose")}}}});
}

TEST_F(LayoutTest, HardCopyReturn) {
    walk({"frmHardCopy"}, [&] { host->ShowHardCopyReturn(); });
}

TEST_F(LayoutTest, CertificateWindow) {
    walk({"frmCertificates"}, [&] { host->ShowCertificateWindow(); });
}

TEST_F(LayoutTest, DeclarationReportAndMailReport) {
    walk(
        {"FrmCrystalReportPreview", {}, {}, {{"frmrptMarginSetup", byClicking("cmdMargingSetup")}}},
        [&] { host->ShowRptDeclaration(); });
    // The processing report a mail run ends with.
    context().ProcessingReport = "E0001: mailed to e0001@example.com\r\nE0002: no address";
    walk({"FrmGeneratePayReport"}, [] { mail::ShowProcessingReport(); });
}

}  // namespace
}  // namespace tds::app
