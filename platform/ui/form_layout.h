#pragma once
// Where the controls of a window stand, in twips, as a form designer places
// them: rows from the top left, a label beside the box it names, month tables
// one month to a row under their column headings, buttons in a row of their
// own. A window's constructor runs one FormLayout over its controls, so its
// places and sizes live in the window itself and the frontend only draws them.
//
// The layout also numbers the tab order as it places: the order in which
// controls are placed is the order Tab visits them, so it follows what a
// person sees, row by row and left to right. A label is numbered just before
// the box it names (as in VB, where a label's access key moves to the next
// control in tab order); that is also how a reader of the model tells which
// box a label names.
//
//     ui::FormLayout l(*this);
//     l.field(Label1, cmbReimbLimit, labels, 2400).nextRow();
//     l.place(Frame1, 3000, 900);
//     ui::FormLayout inFrame(l, Frame1);
//     inFrame.place(optProjected, 1400).place(optActual, 1400).fit();
//     l.nextRow().buttons({&CmdOk, &CmdCancel});
//     l.fitForm();
//
// Sizes a window shares (twips, 15 to a pixel on a 96-dpi screen) are below;
// a caption's width is estimated from its letters in the frontend's 8.25-point
// font, generously, so a caption is never cut.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tds::ui {

class CommandButton;
class Form;
class Label;

namespace layout {
inline constexpr double kMargin = 120;        // from a window's or a frame's edge
inline constexpr double kGap = 90;            // between neighbours on a row
inline constexpr double kRowGap = 75;         // between rows
inline constexpr double kBoxHeight = 315;     // text boxes, lists, date pickers
inline constexpr double kLabelHeight = 255;   // one line of a label, check box or option
inline constexpr double kButtonHeight = 375;  // command buttons
inline constexpr double kButtonWidth = 1215;  // the narrowest command button
inline constexpr double kFrameCaption = 330;  // a frame's caption line above its contents
inline constexpr double kTextLine = 195;      // one more line of a wrapped label
// What a window's frame adds to its inside (VB's Width and Height include it).
inline constexpr double kWindowFrameWidth = 120;
inline constexpr double kWindowFrameHeight = 450;
// The most a window may measure, frame included, to fit a 1280 x 800 screen.
inline constexpr double kScreenWidth = 1280 * 15.0;
inline constexpr double kScreenHeight = 800 * 15.0;
}  // namespace layout

// The width (twips) a one-line caption needs; "&" access-key marks take no room.
double captionWidth(const std::string& caption, bool bold = false, double fontSize = 8.25);
// The inside width (twips) a window needs for its title bar to show
// `caption` whole, beside the window's icon and its buttons.
double titleWidth(const std::string& caption);
// The widest of the labels' captions: the width of a column of labels.
double labelColumnWidth(std::initializer_list<const Label*> labels);
// The width of a list shown through a field list ("fields;widths;captions"):
// its columns' widths, its row selectors and its scroll bar.
double fieldListWidth(const std::string& fieldList);
// The width of a command button showing its caption, and of a row of them.
double buttonWidth(const CommandButton& button);
double buttonRowWidth(std::initializer_list<CommandButton*> row);
// The width of a drop-down list showing the longest of its items, with its button.
double dropDownWidth(std::initializer_list<const char*> items);

// Gives `c` the tab position `index` as VB does: the controls from that
// position on move one place down, so positions stay unique.
void setTabIndex(Form& form, Control& c, int index);
// Gives the controls consecutive tab positions in the order listed, from the
// first position any of them holds: where a window's fields stand in groups
// side by side, Tab walks one group down before the next. Labels go just
// before the boxes they name.
void setTabOrder(Form& form, const std::vector<Control*>& order);

class FormLayout {
  public:
    // Lays out the form's own controls, from its top left margin; the tab
    // order is numbered from 0.
    explicit FormLayout(Form& form);
    // Lays out the controls of a frame or picture box already placed by
    // `parent`, in the container's coordinates; the tab numbering carries on
    // from the parent's.
    FormLayout(FormLayout& parent, Control& container);
    FormLayout(const FormLayout&) = delete;
    FormLayout& operator=(const FormLayout&) = delete;

    double x() const { return x_; }
    double y() const { return y_; }
    // The left edge rows start at.
    double left() const { return left_; }
    // Moves the cursor (the next control's top left).
    FormLayout& at(double x, double y);
    // Moves the cursor along the row to `x` (the next group of fields).
    FormLayout& toX(double x);
    // Moves the cursor right by `width` (an empty cell of a row).
    FormLayout& skip(double width);
    // Sets the height of the current row: shorter controls are centred in it.
    FormLayout& rowHeight(double height);

    // Places `c` at the cursor, `width` wide; the height is the kind's usual
    // one (a box, a label line, a button) unless given. A control lower than
    // the row is centred on it. The cursor moves right of it.
    FormLayout& place(Control& c, double width, double height = 0);
    // A control the window never shows (a progress label only code reads, an
    // unused element 0 of a month array) still gets a place: the container's
    // corner, out of the tab order's way.
    FormLayout& unseen(Control& c);
    // A label and the box it names on one row: the label `labelWidth` wide,
    // the box `boxWidth` wide beside it.
    FormLayout& field(Label& label, Control& box, double labelWidth, double boxWidth,
                      double boxHeight = 0);
    // Command buttons side by side from the cursor, each as wide as its
    // caption needs (at least layout::kButtonWidth).
    FormLayout& buttons(std::initializer_list<CommandButton*> row);
    // The same row of buttons ending at `right` (right-aligned).
    FormLayout& buttonsEndingAt(std::initializer_list<CommandButton*> row, double right);
    // A table from the cursor's column on: columns of these widths. Rows of
    // the table are laid out by headings() and cells().
    FormLayout& columns(std::vector<double> widths);
    // The table's column headings, one label a column, each wrapped onto as
    // many lines as its caption needs (nullptr: a column without heading);
    // the row ends below the highest.
    FormLayout& headings(std::initializer_list<Label*> row);
    // One row of the table: a control in each column, as wide as its column
    // (nullptr leaves a column empty); the row ends after it.
    FormLayout& cells(std::initializer_list<Control*> row);
    // Ends the row: the cursor goes back to the left edge, below the row.
    FormLayout& nextRow(double extraGap = 0);

    // The right and bottom edges of what was placed so far.
    double right() const { return right_; }
    double bottom() const { return bottom_; }
    // A container's layout: sizes the container round what was placed in it
    // (at least `minWidth` wide) and ends the parent's row there.
    void fit(double minWidth = 0);
    // The form's layout: sizes the window round what was placed in it, at
    // least `minWidth` wide inside, and wide enough for its caption.
    void fitForm(double minWidth = 0);

  private:
    double usualHeight(const Control& c) const;
    void extend(double right, double bottom);

    Form& form_;
    Control* container_ = nullptr;
    FormLayout* parent_ = nullptr;
    int ownTab_ = 0;
    int* tab_;
    double left_, x_, y_, rowHeight_;
    double rowBottom_;
    double right_ = 0, bottom_ = 0;
    std::vector<double> columns_;
    double tableLeft_ = 0;
};

}  // namespace tds::ui
