#pragma once
// Driving the desktop frontend from a test as a person would: a private X
// server, keys and clicks sent to the real widgets, what the screen shows read
// back, and windows grabbed to PNG files. Free of Qt, so tests above the
// platform can use it too.
//
//     if (auto why = testkit::startDisplay(); !why.empty()) GTEST_SKIP() << why;
//     auto failure = testkit::runScript(
//         {{"the window is up", [&] { return testkit::windowOpen(form); },
//           [&] { testkit::typeText("00123"); testkit::pressKey(ui::vbKeyReturn); }}},
//         [&] { form.ShowModal(); });
//     EXPECT_EQ(failure, "");
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace tds::ui::qt::testkit {

// Starts a private Xvfb (on a display number it picks itself) and the Qt
// application on it, once per process; when TDS_WINDOW_MANAGER names openbox,
// openbox runs on it too (started with a configuration of the kit's own, and
// waited for until it has taken the screen and frames the windows that come).
// Returns "" when ready, else why not.
std::string startDisplay();
// The warnings Qt printed since the display started (each is still printed).
std::vector<std::string> qtWarnings();

// Redraws every window from the model (opening windows of forms shown
// modeless, closing those of forms hidden) and lets Qt paint them.
void redraw();

// How long the kit waits for a state that does not come before it gives up:
// generous, as a loaded machine running the sanitizers may take long over a
// window or a long run; the limit only ever ends a session that is stuck.
inline constexpr int kPatienceMs = 180000;
// A later step of a script that is still waiting once the program has done
// nothing for this long (no window shown, moved or closed, no key, click,
// focus change, socket or queued call, no run under way, no tick held up by
// work) ends the session: what it waits for is not coming, and the failure
// says what was on the screen, at once rather than after kPatienceMs.
inline constexpr int kQuietMs = 10000;
// A tick of the script this much later than due shows the event loop was
// held up by the program's own work: that counts as doing something.
inline constexpr int kTickLateMs = 1000;
// How long a window shown but not yet on the screen counts as the program
// at work (the X server bringing it up).
inline constexpr int kComingUpMs = 60000;

// One step of a scripted session: `act` runs once `ready` holds. While a long
// run it waits for goes on, `progress` (when given) says how far it has come
// (the page status of an export): each change shows the run is moving, and
// the step's patience starts again from it.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
    std::function<std::string()> progress = {};
};
// Runs `main` (which opens windows and returns when they are closed) while
// the steps run one after the other inside its event loop. A step that is not
// ready within `patienceMs` of no progress, or windows left open that long
// after the last step, end the session: every window is closed and the
// failure is returned ("" when every step ran). The first step, which waits
// on the window coming up, always has kPatienceMs: only the later steps of
// the kit's own tests are given less.
// A later step still waiting once the program has been quiet for kQuietMs
// ends it too. A step whose check or act broke an expectation of the test
// (EXPECT_... or ASSERT_...) ends the session there, every window closed:
// the failure says which step. A step's check never runs inside another
// step's check or act (only inside a modal window an act opened).
std::string runScript(std::vector<Step> steps, const std::function<void()>& main,
                      int patienceMs = kPatienceMs);
// The clock patience is measured by, in milliseconds: a test of the
// patience itself sets one it moves on; empty, the real one.
void setScriptClock(std::function<long long()> nowMs);

// What the window of a form shows.
struct WidgetView {
    std::string type;  // the Qt class: "QPushButton", "QLineEdit" ...
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    int x = 0, y = 0, width = 0, height = 0;  // in the window, pixels
    int localX = 0, localY = 0;               // in its container (frame, picture box or window)
    std::string text;                         // caption, title or text shown
    bool textFits = true;       // wide and high enough for its text (a wrapped label: every line)
    bool textWhole = true;      // a text box: all of its text in view at once, none scrolled away
    bool unknownKind = false;   // a kind the frontend does not draw (a framed name)
    bool defaultFrame = false;  // a command button drawn as the one Enter presses
};
bool windowOpen(const Form& form);
// Open and exposed on the screen: the window a person sees (drawn, whether
// or not it is active yet).
bool windowExposed(const Form& form);
// Open, exposed on the screen, the active window (the X server's keyboard on
// it, and Qt told so), and the keyboard focus on the widget of the model's
// active control: keys sent now reach that control.
// A script step that types or clicks waits for this, never for time.
bool windowReady(const Form& form);
// The loaded window of that name once it is ready for a person's keys and
// clicks (windowReady), as its class; nullptr until then.
template <class F = Form>
F* readyWindow(const std::string& name) {
    for (Form* f : Form::loadedForms())
        if (f->Name() == name && windowReady(*f)) return dynamic_cast<F*>(f);
    return nullptr;
}
// The loaded window of that name while it is on the screen (windowOpen; the
// keyboard focus may be anywhere in it), as its class; nullptr otherwise.
template <class F = Form>
F* shownWindow(const std::string& name) {
    for (Form* f : Form::loadedForms())
        if (f->Name() == name && windowOpen(*f)) return dynamic_cast<F*>(f);
    return nullptr;
}
// The dialog in front (a message box, a file or print dialog) is on the
// screen, active, and the keyboard focus in it: keys sent now reach it.
bool dialogReady();
std::string windowTitle(const Form& form);
// How many pixels the window is too narrow for its title bar to show its
// caption whole (in the title bar's bold face, beside the window's icon and
// its buttons), 0 when the caption fits.
int titleShortBy(const Form& form);
// The window's inside size, pixels.
std::pair<int, int> windowSize(const Form& form);
std::optional<WidgetView> widgetOf(const Form& form, const Control& control);
// Where the form's window stands on the screen (its inside, pixels), and
// the part of the screen windows may use.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
ScreenRect windowOnScreen(const Form& form);
ScreenRect screenArea();

// The frame of the form's window: whether a person can resize it, whether
// its title bar offers maximising, and whether it shows an icon of its own.
struct WindowStyleView {
    bool resizable = false;
    bool maximizable = false;
    bool iconShown = false;
};
WindowStyleView windowStyle(const Form& form);
// Resizes the window to `width` by `height` pixels inside its frame, as a
// person dragging its border (or maximising it) does.
void resizeWindow(const Form& form, int width, int height);
// A click on the window's face, where no control is; false when the controls
// leave no such place.
bool clickWindowBackground(const Form& form);
// The colour the window's face is drawn in where no control stands (0x00BBGGRR),
// -1 when its controls cover it all.
long windowFaceColour(const Form& form);
// Closes the form's window with its title bar's close box.
void closeWindow(const Form& form);
// What the form's window asks the window manager to offer on it (its close,
// minimise and maximise), and what a manager running on the display offers
// (its _NET_WM_ALLOWED_ACTIONS: "_NET_WM_ACTION_CLOSE" ...; empty until it has
// framed the window, and without a manager).
struct TitleBarView {
    bool closeAsked = false, minimiseAsked = false, maximiseAsked = false;
    std::set<std::string> managerOffers;
};
TitleBarView titleBar(const Form& form);
// A close request as a window manager's Alt+F4 or window menu makes one:
// the manager running asked to close the window (which it does by sending
// it WM_DELETE_WINDOW), else that message sent to the window directly.
void requestCloseByManager(const Form& form);
// The window manager asked to minimise the window (WM_CHANGE_STATE), as its
// title bar's button or its menu does; and whether the window has been
// minimised since.
void requestMinimiseByManager(const Form& form);
bool wasMinimised(const Form& form);
// The object names of the program's windows shown (a form's window is named
// after the form), in the stacking order of the screen, bottom first: the
// manager's (_NET_CLIENT_LIST_STACKING), else the X server's.
std::vector<std::string> windowStacking();
// The control whose widget has the keyboard focus, nullptr for none.
const Control* focusedControl(const Form& form);

struct MessageBoxView {
    std::string title;
    std::string text;
    std::string icon;  // "critical", "question", "warning", "information" or ""
    std::vector<std::string> buttons;
    std::string defaultButton;
};
// The message box on the screen, if one is.
std::optional<MessageBoxView> messageBox();
// The object name of the dialog in front ("MsgBox", "InputBox", a form's name ...).
std::string frontDialog();

// Keys to the widget with the focus in the window the X server gives the
// keyboard to (an open pop-up first), as a keyboard sends them: each modifier
// a key press of its own before the key and a release after it, every event
// to where the focus is at that moment. A key that reaches no window of the
// program (the keyboard nowhere, as no window took it back) is lost, and Qt's
// warnings say so. Under a window manager, a click on a window that is not
// active gives it the keyboard first, as the manager does with a real click.
// `vbKey` is a VB key code (vbKeyReturn, vbKeyTab, 'A' ...), `shift` VB's
// Shift bits.
void pressKey(int vbKey, int shift = 0);
// Alt + a letter, as a person uses an access key.
void pressAlt(char letter);
// Types the characters one by one; a capital (or another character typed
// with Shift) comes with Shift pressed before it and let go after it.
void typeText(const std::string& text);
// Presses and lets go the modifier keys of `shift` (VB's Shift bits) and no
// other key, as a clerk does who reaches for Shift and thinks again.
void pressModifiersAlone(int shift);
// A mouse click in the middle of the control's widget.
void click(const Form& form, const Control& control);
// The same click, arriving from the event loop once the running step has
// returned: a long run it starts (one that lets events through) goes on
// while the next steps are tried, as a person who clicks and waits sees it.
void clickLater(const Form& form, const Control& control);
// A click of the right button in the middle of the control, as a person
// opens a box's own menu (Undo, Cut, Copy, Paste ...).
void rightClick(const Form& form, const Control& control);
// A mouse click at a point of the control (pixels in it), on whatever part
// of it is drawn there (a date's check box, say).
void clickAt(const Form& form, const Control& control, int x, int y);
// Presses the left button at `from` (pixels in the control), moves to `to`
// holding it, and lets go there.
void dragControl(const Form& form, const Control& control, std::pair<int, int> from,
                 std::pair<int, int> to);
// Chooses `item` in a combo box as a person does: a click drops its list
// down, the arrow keys walk the list to the item, Enter takes it. False when
// the list has no such item.
bool chooseComboItem(const Form& form, const Control& combo, const std::string& item);
// Drops a combo box's list down with a click on its arrow, as a person opens
// it, and leaves it open: where the box and the list stand on the screen, and
// the text the box shows meanwhile. Nothing when the list did not open.
struct ComboDropDownView {
    ScreenRect box, list;
    std::string shown;
};
std::optional<ComboDropDownView> dropComboDown(const Form& form, const Control& combo);
// Clicks the button of that caption ("&Yes" or "Yes") in the dialog in front.
bool clickDialogButton(const std::string& caption);
// Sets the text of the input box in front.
bool setInputText(const std::string& text);
// In the print dialog in front: "Print to File (PDF)" chosen, `path` typed as
// the file's name, with `reverse` its "Reverse" ticked (its options shown
// first when they are folded away), and Print pressed, as a person does.
// False when no print dialog is in front or it offers no print to a file
// (or no reverse order).
bool printToFile(const std::string& path, bool reverse = false);

// A cell of a grid as its table shows it (col and row from 1, as the grid counts).
// An employee list is read the same way (its columns and rows from 1 too), and
// so is a flex grid: its row r and column c (from 0) are (c + 1, r + 1) here.
struct GridCellView {
    std::string text;
    bool checkBox = false, checked = false;
    bool editable = false;
    bool bold = false;
    long backColor = 0, foreColor = 0;  // 0x00BBGGRR
    std::string toolTip;
    std::string align;  // "left", "right" or "center"
    bool rowHidden = false, colHidden = false;
    int spanCols = 1, spanRows = 1;
    bool current = false;
    bool selected = false;  // drawn highlighted
    int width = 0, height = 0;
    bool textFits = true;  // the column is wide enough for the text (not cut short)
    int x = 0, y = 0;      // where it is drawn in the window (the frozen panes included)
    bool shown = false;    // in sight: inside the table's visible part, not under a frozen pane
    // A text editor open on the cell: its text, where its caret stands
    // (from 0) and whether any of its text is selected.
    bool editing = false;
    std::string editText;
    int caret = -1;
    bool editSelected = false;
};
std::optional<GridCellView> gridCell(const Form& form, const Control& grid, int col, int row);
// The colours (0x00BBGGRR) the cell is drawn in along its four edges, one
// pixel deep, each once: the lines a frame or border draws round it.
std::set<long> gridCellEdgeColours(const Form& form, const Control& grid, int col, int row);
// A column-header cell of a grid as drawn on top (by a frozen pane over the
// table where the grid freezes rows): col from 1 (0: the corner over the row
// headers), header row from 0. A cell joined over several columns is the
// same cell from each of them.
struct GridHeaderView {
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;  // in the window
    bool textFits = true;                     // every word and line of the text shown
    bool shown = true;                        // the column headers are drawn at all
};
std::optional<GridHeaderView> gridHeader(const Form& form, const Control& grid, int col,
                                         int headerRow = 0);
// The tabs of a workbook's sheets under its grid, as drawn: shown or not,
// where (in the window), the names in order, the current one, and whether
// every name is drawn whole inside the strip.
struct SheetTabsView {
    bool shown = false;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> names;
    std::string current;
    bool namesFit = true;
};
std::optional<SheetTabsView> sheetTabs(const Form& form, const Control& grid);
// A mouse click on the tab of that name; false when no such tab is shown.
bool clickSheetTab(const Form& form, const Control& grid, const std::string& name);
// Scrolls the grid's table so that the cell is in view (as a person scrolls).
void scrollGridTo(const Form& form, const Control& grid, int col, int row);
// A mouse click on a grid cell, with the keys of `shift` (VB's Shift bits)
// held and the mouse button `button` (vbLeftButton, vbRightButton ...).
void clickGridCell(const Form& form, const Control& grid, int col, int row, int shift = 0,
                   int button = vbLeftButton);
// A double click on a grid cell as the window system delivers one: two
// clicks of the left button in quick succession at the middle of the cell,
// the second press arriving as a double click.
void doubleClickGridCell(const Form& form, const Control& grid, int col, int row);
// A drag with the left button over a grid's cells: pressed on (col, row),
// moved cell by cell to (col2, row2) while held, let go there; with the keys
// of `shift` held throughout. The table is scrolled to each cell on the way,
// but a drag from a frozen cell out into the part that scrolls brings that
// part back to its start, as the grid does for a person: a cell past what
// it shows from there is not reached that way.
void dragGridCells(const Form& form, const Control& grid, int col, int row, int col2, int row2,
                   int shift = 0);
// A drag held as a person holds one: the left button pressed on a cell in
// view (false when it is not in view), the pointer then moved to (x, y)
// pixels of the grid's cells area (its top left 0, 0; past its edges too)
// and held there, as long as the test waits, until the release.
bool pressGridCellToDrag(const Form& form, const Control& grid, int col, int row);
void moveGridDrag(int x, int y);
void releaseGridDrag();
// The size of the part of a grid that shows its cells (without headings or
// scroll bars), pixels.
std::pair<int, int> gridCellsArea(const Form& form, const Control& grid);
// The middle of a cell where it is drawn now (in the table or a frozen pane
// over it), in pixels of that area, as moveGridDrag takes them.
std::pair<int, int> gridCellMiddle(const Form& form, const Control& grid, int col, int row);
// A drag over a grid's column headings: pressed on the heading of column
// `col` where it is drawn (false when it is not in view), moved in steps to
// `x` pixels of the cells area (its left 0) and let go there.
bool dragGridHeading(const Form& form, const Control& grid, int col, int x);
// A click on a heading of a grid: row 0 the heading of column `col`, col 0
// the heading of row `row`; with the keys of `shift` held.
void clickGridHeading(const Form& form, const Control& grid, int col, int row, int shift = 0);

// A mouse click on the header cell over column `col` in header row
// `headerRow` (from 0), where the header draws it: a caption joined over
// several columns is clicked above `col`.
void clickGridHeaderCell(const Form& form, const Control& grid, int col, int headerRow);
// Whether a drop-down list (a combo box's, in a window or in a grid's cell)
// is open on the screen.
bool dropDownListOpen();
// A mouse click on the entry of that text in the drop-down list open on the
// screen, once the entry stands under the pointer; false when no list is
// open, it has no such entry, or it closes first.
bool clickDropDownEntry(const std::string& entry);

// The desktop's clipboard as another program on the test's display uses it
// (a helper process, not this one): copyInAnotherProgram puts `text` there
// and holds it until something else is copied (false when the helper could
// not start); clipboardInAnotherProgram is what that program would paste.
bool copyInAnotherProgram(const std::string& text);
std::string clipboardInAnotherProgram();

// The columns a grid or list draws, in order: shown or hidden, the width and
// the widest figure (a cell holding an amount such as "1,23,456.50") as its
// text needs it drawn in its cell's font with the cell's margins; its heading
// as drawn (every header row over it) and whether each heading is whole in
// its cell by the header font's metrics (no word wider than the cell, no
// wrapped line below it); and how its cells hold figures and align them.
struct ColumnView {
    std::string header;
    bool hidden = false;
    int width = 0;
    int widestFigure = 0;
    std::string widestFigureText;
    std::vector<std::string> headings;  // the header rows' texts over the column, top down
    bool headingsFit = true;
    std::string cutHeading;  // the first heading that does not fit
    int figureCells = 0;     // cells holding a figure
    int otherCells = 0;      // cells holding another text (empty cells count as neither)
    int figuresRightAligned = 0;
    bool largeFigures = false;  // a figure of three digits or more
    bool codeFigures = false;   // a figure written with a leading zero ("01")
    int widestText = 0;         // the room its widest text of any kind needs
    std::string widestTextText;
    int headingWordWidth = 0;  // the room the longest word of its heading needs
};
std::vector<ColumnView> tableColumns(const Form& form, const Control& control);
// The room a table or list shows beside its last column (0 when its columns
// fill it or run past it), in pixels.
int tableSpareWidth(const Form& form, const Control& control);
// How far a table's or list's shown columns run past the part of it a person
// sees without scrolling sideways, in pixels (0 when they all show).
int tableOverflow(const Form& form, const Control& control);

// A mouse click on item `index` (from 0, in the order shown) of a list box,
// list view or tree view (top-level items), on its check box when `onCheckBox`.
// False when the click made the view drop the very row it was handling (and
// build it anew): Qt still reads that row after the click's signal, so a view
// must never be rebuilt from inside its own signal.
bool clickListItem(const Form& form, const Control& list, int index, bool onCheckBox = false);
// A double click on item `index` of a list box or list view, as the window
// system delivers one (see doubleClickGridCell). False when it has no such item.
bool doubleClickListItem(const Form& form, const Control& list, int index);
// A mouse click on the node of a tree view that shows `text`, at any depth;
// the branches above it are opened first by a click on their arrows. False
// when no node shows that text.
bool clickTreeNode(const Form& form, const Control& tree, const std::string& text);
// The rows a tree view draws, top down (those under a closed branch left
// out): each node's text, and whether its row shows all of it (no word cut
// off at the tree's edge, none left below the row).
struct TreeRowView {
    std::string text;
    bool whole = true;
};
std::vector<TreeRowView> treeRows(const Form& form, const Control& tree);
// What a list view draws: the colour of each row shown (0x00BBGGRR, read at
// the row's right end, past its texts) and of its last pixel line there, and
// whether its column headers are flat (one plain face from top to bottom, not
// a raised button).
struct ListLook {
    std::vector<long> rowColours;
    std::vector<long> rowLastLineColours;
    bool flatHeaders = false;
    int framedRow = -1;  // the row drawn framed as the current one (from 0), -1 for none
};
ListLook listLook(const Form& form, const Control& list);
// Whether item `index` shows a tick.
bool listItemTicked(const Form& form, const Control& list, int index);
// The colours (0x00BBGGRR) a control's widget draws in a band `depth` pixels
// wide along its four edges, each once: a widget with no line round it shows
// its face alone there.
std::set<long> edgeColours(const Form& form, const Control& control, int depth);

// The report viewer's toolbar: the page status shown, and a click on one of
// its buttons ("FirstPage", "PreviousPage", "NextPage", "LastPage", "Print",
// "Export", "Refresh", "Search").
std::string reportStatus(const Form& form, const Control& viewer);
void clickReportTool(const Form& form, const Control& viewer, const std::string& tool);
// The same click arriving from the event loop once the running step has
// returned (as clickLater): a print it starts goes on while the next steps
// are tried.
void clickReportToolLater(const Form& form, const Control& viewer, const std::string& tool);
// What a button of the viewer's toolbar shows, and whether it can be pressed.
std::pair<std::string, bool> reportTool(const Form& form, const Control& viewer,
                                        const std::string& tool);
// The part of the viewer that has the keyboard focus: a toolbar button's
// name ("Print" ...), "Zoom", "SearchText", or "" when the focus is on the
// page or outside the viewer.
std::string focusedReportPart(const Form& form, const Control& viewer);
// Where that button stands in the window and how wide it is (pixels).
std::pair<int, int> reportToolPlace(const Form& form, const Control& viewer,
                                    const std::string& tool);
// Types `text` into the toolbar's search box and clicks "Search".
void searchReport(const Form& form, const Control& viewer, const std::string& text);
// The toolbar's search box: its size, its text, and whether it shows that
// text (or, while empty, its hint) whole.
WidgetView reportSearchBox(const Form& form, const Control& viewer);
// Where the page shown marks the text searched last (pixels of the page
// image), whether the mark's colour is drawn there, and whether the mark lies
// wholly in the part of the page the viewer shows (not scrolled out of view).
struct MarkView {
    int x = 0, y = 0, width = 0, height = 0;
    bool drawn = false;
    bool inView = false;
};
std::vector<MarkView> reportMarks(const Form& form, const Control& viewer);
// The size of the page image shown, and the size of the area that shows it.
std::pair<int, int> reportPageSize(const Form& form, const Control& viewer);
std::pair<int, int> reportViewSize(const Form& form, const Control& viewer);
// A zoom of the toolbar: a percentage, or kZoomPageWidth (the page as wide
// as the viewer: the viewer's first choice) or kZoomWholePage.
inline constexpr int kZoomPageWidth = -1;
inline constexpr int kZoomWholePage = -2;
void zoomReport(const Form& form, const Control& viewer, int zoom);

// Whether a pop-up (a dropped-down list, a calendar, a menu) is open, and
// whether it is a date chooser's calendar.
bool popupOpen();
bool calendarOpen();
// The entries of the pop-up menu that is open ("" for a separator), and a
// pick of one of them by its caption: a mouse click on the entry, delivered
// through the window system as a click on the screen is.
std::vector<std::string> popupMenuEntries();
bool choosePopupEntry(const std::string& caption);
// Where the pop-up menu that is open stands on the screen (pixels).
ScreenRect popupMenuPlace();
// The window's menu bar: its menus' captions; and a pick of an entry of one.
std::vector<std::string> menuBarMenus(const Form& form);
bool chooseMenuBarEntry(const Form& form, const std::string& menu, const std::string& entry);

// The file dialog in front: its title, filters (Qt's form), folder; and its
// OK with a file name typed in.
struct FileDialogView {
    std::string title;
    std::vector<std::string> filters;
    std::string folder;
};
std::optional<FileDialogView> fileDialog();
bool acceptFileDialog(const std::string& fileName);
// Sets the file dialog's "Files of type" to the type whose name begins with
// `type`, as a person walks its list with the arrow keys; false when there is
// no such type.
bool chooseFileType(const std::string& type);
// The captions of the buttons the dialog in front shows.
std::vector<std::string> dialogButtons();
// Whether the busy (hourglass) pointer is shown over the application.
bool busyPointer();

// Saves the window of `form` (nullptr: the dialog in front) as a PNG file.
bool grab(const Form* form, const std::string& path);
// The screen as the person sees it now (what the windows last painted), as a PNG.
bool grabScreen(const std::string& path);

// The host window's menu entries: caption and whether it can be chosen.
std::vector<std::pair<std::string, bool>> hostMenuEntries();
// Chooses the host window's menu entry of that caption (runs it).
bool chooseHostMenuEntry(const std::string& caption);
bool hostWindowOpen();
void closeHostWindow();
// Where the host window stands on the screen (its frame, pixels), and
// whether the lines of its body show whole inside it (wrapped, none cut).
ScreenRect hostWindowOnScreen();
bool hostTextWhole();

}  // namespace tds::ui::qt::testkit
