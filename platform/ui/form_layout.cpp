// The layout of a window's controls in twips, row by row, numbering the tab
// order as it goes.
#include "platform/ui/form_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds::ui {

namespace {

// Twips a character takes in the frontend's 8.25-point font, a little over
// what it measures: capitals and digits are wider than small letters, blanks
// and stops narrower.
double letterWidth(unsigned char c) {
    // The order of the tests matters: 'i', 'l', 'm' and 'w' are small letters too, so they have to
    // be caught before the islower test gives them 98.
    if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' || c == '\'' || c == '!' ||
        c == '|' || c == 'i' || c == 'l')
        return 60;
    if (std::isupper(c) || c == 'm' || c == 'w' || c == '%' || c == '@') return 120;
    if (vb::IsDigit(static_cast<char>(c))) return 108;
    if (std::islower(c)) return 98;
    return 90;
}

bool isLine(const Control& c) {
    return dynamic_cast<const Label*>(&c) || dynamic_cast<const CheckBox*>(&c) ||
           dynamic_cast<const OptionButton*>(&c);
}

}  // namespace

double captionWidth(const std::string& caption, bool bold, double fontSize) {
    double width = 0;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const auto c = static_cast<unsigned char>(caption[i]);
        // A single '&' marks the access key and is skipped. In "A&&B" the first '&' is counted,
        // because another follows it, and the second is skipped, so the pair takes the room of one
        // character.
        if (c == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
        width += letterWidth(c);
    }
    if (bold) width *= 1.12;
    // The 60 twips of padding are added after scaling, so they don't grow with bold or the font
    // size. "&OK" gives 120 + 120 + 60 = 300, or 328.8 in bold; an empty caption still gives 60.
    return width * fontSize / 8.25 + 60;
}

double titleWidth(const std::string& caption) {
    // The title bar's icon and its three buttons take about 120 pixels.
    constexpr double kIconAndButtons = 1800;
    // An empty caption returns 0, so it has no say in the maximum that fitForm takes.
    return caption.empty() ? 0 : captionWidth(caption, true) + kIconAndButtons;
}

double labelColumnWidth(std::initializer_list<const Label*> labels) {
    double width = 0;
    for (const Label* l : labels)
        width = std::max(width, captionWidth(l->Caption(), l->FontBold(), l->FontSize()));
    return width;
}

// Adds the numbers between the first and second semicolon to a base of 600: "a,b;900,1500;A,B"
// gives 3000. Without a semicolon the base alone is returned; without a second one the widths run
// to the end of the string.
double fieldListWidth(const std::string& fieldList) {
    const std::size_t first = fieldList.find(';');
    const std::size_t second = fieldList.find(';', first == std::string::npos ? first : first + 1);
    double width = 600;
    if (first == std::string::npos) return width;
    std::size_t at = first + 1;
    const std::size_t end = second == std::string::npos ? fieldList.size() : second;
    while (at < end) {
        std::size_t comma = fieldList.find(',', at);
        // A comma beyond the widths belongs to the captions, so the last width is cut off at the
        // section's end.
        if (comma == std::string::npos || comma > end) comma = end;
        width += vb::Val(fieldList.substr(at, comma - at));
        at = comma + 1;
    }
    return width;
}

double buttonWidth(const CommandButton& button) {
    return std::max(layout::kButtonWidth, captionWidth(button.Caption(), button.FontBold()) + 240);
}

double buttonRowWidth(std::initializer_list<CommandButton*> row) {
    // Starting one gap below zero leaves gaps only between buttons: two of the narrowest take 2 *
    // 1215 + 90 = 2520. An empty row would come out at -90, hence the clamp to 0.
    double total = -layout::kGap;
    for (CommandButton* b : row) total += buttonWidth(*b) + layout::kGap;
    return std::max(0.0, total);
}

double dropDownWidth(std::initializer_list<const char*> items) {
    double width = 0;
    for (const char* item : items) width = std::max(width, captionWidth(item));
    return width + 450;
}

void setTabIndex(Form& form, Control& c, int index) {
    std::vector<Control*> order = form.controls();
    // Controls with equal tab positions keep their order in the form's list.
    std::stable_sort(order.begin(), order.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    // The control is taken out before it is put back, so `index` counts places among the others.
    // Moving D to 1 in A, B, C, D gives A, D, B, C.
    order.erase(std::remove(order.begin(), order.end(), &c), order.end());
    // A negative index puts the control first, one past the end puts it last.
    const auto at =
        static_cast<std::size_t>(std::clamp<int>(index, 0, static_cast<int>(order.size())));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), &c);
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->TabIndex(static_cast<int>(i));
}

void setTabOrder(Form& form, const std::vector<Control*>& order) {
    if (order.empty()) return;
    // The lowest position is found before anything moves, because each setTabIndex call renumbers
    // the whole form. Controls at 7, 2 and 5, listed in that order, end at 2, 3 and 4.
    int first = order.front()->TabIndex();
    for (const Control* c : order) first = std::min(first, c->TabIndex());
    for (Control* c : order) setTabIndex(form, *c, first++);
}

FormLayout::FormLayout(Form& form)
    : form_(form),
      tab_(&ownTab_),
      left_(layout::kMargin),
      x_(layout::kMargin),
      y_(layout::kMargin),
      rowHeight_(layout::kBoxHeight),
      rowBottom_(layout::kMargin) {}

// The tab counter is shared by pointer, not copied, so numbers used here are also used up for the
// parent, which must outlive this layout. rowBottom_ can start from y_ because y_ is declared
// before it.
FormLayout::FormLayout(FormLayout& parent, Control& container)
    : form_(parent.form_),
      container_(&container),
      parent_(&parent),
      tab_(parent.tab_),
      left_(layout::kMargin),
      x_(layout::kMargin),
      y_(dynamic_cast<Frame*>(&container) ? layout::kFrameCaption : layout::kMargin),
      rowHeight_(layout::kBoxHeight),
      rowBottom_(y_) {}

FormLayout& FormLayout::at(double x, double y) {
    x_ = x;
    y_ = y;
    // Without this reset, a block started higher up would end its first row below the previous
    // one. left_ stays as it was, so nextRow returns there and not to `x`.
    rowBottom_ = y;
    return *this;
}

FormLayout& FormLayout::toX(double x) {
    x_ = x;
    return *this;
}

FormLayout& FormLayout::skip(double width) {
    // Advances as place does, gap included, so the columns after an empty cell stay in line.
    x_ += width + layout::kGap;
    return *this;
}

FormLayout& FormLayout::rowHeight(double height) {
    rowHeight_ = height;
    return *this;
}

double FormLayout::usualHeight(const Control& c) const {
    if (isLine(c)) return layout::kLabelHeight;
    if (dynamic_cast<const CommandButton*>(&c)) return layout::kButtonHeight;
    return layout::kBoxHeight;
}

// right_ and bottom_ only grow and later size the window or container; rowBottom_ starts afresh
// with each row.
void FormLayout::extend(double right, double bottom) {
    right_ = std::max(right_, right);
    bottom_ = std::max(bottom_, bottom);
    rowBottom_ = std::max(rowBottom_, bottom);
}

FormLayout& FormLayout::place(Control& c, double width, double height) {
    if (height <= 0) height = usualHeight(c);
    // A label's text stands at its top: level with the text of a box beside
    // it. Other controls lower than the row are centred on it.
    double top = y_;
    // In a row of 315, a label of 255 drops by 60 and a check box of the same height by 30. In a
    // row of 375 the label still drops by 60, staying level with a box's text. A control as high
    // as the row or higher starts at y_.
    if (height < rowHeight_)
        top += dynamic_cast<Label*>(&c) ? std::min(rowHeight_ - height, layout::kBoxHeight - height)
                                        : (rowHeight_ - height) / 2;
    c.Move(x_, top, width, height);
    c.Container(container_);
    c.TabIndex((*tab_)++);
    extend(x_ + width, top + height);
    x_ += width + layout::kGap;
    return *this;
}

// Takes no number from the tab counter, leaves the cursor alone and doesn't call extend, so it
// cannot enlarge the window.
FormLayout& FormLayout::unseen(Control& c) {
    c.Move(0, 0, 15, 15);
    c.Container(container_);
    c.TabStop(false);
    return *this;
}

FormLayout& FormLayout::field(Label& label, Control& box, double labelWidth, double boxWidth,
                              double boxHeight) {
    place(label, labelWidth);
    return place(box, boxWidth, boxHeight);
}

FormLayout& FormLayout::buttons(std::initializer_list<CommandButton*> row) {
    // With the row set to the buttons' own height they stand at y_ instead of being centred in a
    // taller row.
    const double saved = rowHeight_;
    rowHeight_ = layout::kButtonHeight;
    for (CommandButton* b : row) place(*b, buttonWidth(*b));
    rowHeight_ = saved;
    return *this;
}

FormLayout& FormLayout::buttonsEndingAt(std::initializer_list<CommandButton*> row, double right) {
    // Two of the narrowest buttons ending at 6000 start at 3480. A row too wide for the space
    // starts at the cursor and runs past `right`.
    x_ = std::max(x_, right - buttonRowWidth(row));
    return buttons(row);
}

FormLayout& FormLayout::columns(std::vector<double> widths) {
    columns_ = std::move(widths);
    // Remembered because nextRow returns to left_, while the table may start further right.
    tableLeft_ = x_;
    return *this;
}

FormLayout& FormLayout::headings(std::initializer_list<Label*> row) {
    double highest = layout::kLabelHeight;
    std::size_t i = 0;
    x_ = tableLeft_;
    for (Label* l : row) {
        const double width = i < columns_.size() ? columns_[i] : layout::kButtonWidth;
        if (!l) {
            skip(width);
            ++i;
            continue;
        }
        // Column widths must be above zero, as they divide here. A caption of 2400 in a column of
        // 1000 takes 3 lines, a height of 255 + 2 * 195 = 645.
        const int lines = std::max(
            1, static_cast<int>(std::ceil(captionWidth(l->Caption(), l->FontBold()) / width)));
        const double height = layout::kLabelHeight + (lines - 1) * layout::kTextLine;
        l->WordWrap(lines > 1);
        const double savedRow = rowHeight_;
        // A row as high as the label itself keeps place from lowering it, so all headings start at
        // the same top.
        rowHeight_ = height;
        place(*l, width, height);
        rowHeight_ = savedRow;
        highest = std::max(highest, height);
        ++i;
    }
    // Replaces the usual box height, so a row of one-line headings ends after 255 rather than 315.
    rowHeight_ = highest;
    return nextRow();
}

FormLayout& FormLayout::cells(std::initializer_list<Control*> row) {
    x_ = tableLeft_;
    std::size_t i = 0;
    for (Control* c : row) {
        const double width = i < columns_.size() ? columns_[i] : layout::kButtonWidth;
        if (c)
            place(*c, width);
        else
            skip(width);
        ++i;
    }
    return nextRow();
}

FormLayout& FormLayout::nextRow(double extraGap) {
    // A row takes at least its set height, even when empty, and more if a control reached lower.
    // From y 120, a row of boxes leads to 120 + 315 + 75 = 510, a row of buttons to 570.
    y_ = std::max(rowBottom_, y_ + rowHeight_) + layout::kRowGap + extraGap;
    rowBottom_ = y_;
    x_ = left_;
    rowHeight_ = layout::kBoxHeight;
    return *this;
}

void FormLayout::fit(double minWidth) {
    // A layout made straight from a form has no container, so the call does nothing there.
    if (!container_ || !parent_) return;
    container_->Width(std::max(minWidth, right_ + layout::kMargin));
    container_->Height(bottom_ + layout::kMargin);
    // The parent recorded the size given when the container was placed, so its edges are extended
    // to the new one. This has to happen before the parent's nextRow or fitForm, which read those
    // edges.
    parent_->extend(container_->Left() + container_->Width(),
                    container_->Top() + container_->Height());
    parent_->x_ = std::max(parent_->x_, container_->Left() + container_->Width() + layout::kGap);
}

void FormLayout::fitForm(double minWidth) {
    // The caption and the edges are read at this moment, so nested layouts must be fitted and the
    // caption set beforehand. Contents reaching 5000 give 5000 + 120 + 120 = 5240 if neither
    // minWidth nor the title needs more.
    form_.Width(std::max({minWidth, right_ + layout::kMargin, titleWidth(form_.Caption())}) +
                layout::kWindowFrameWidth);
    form_.Height(bottom_ + layout::kMargin + layout::kWindowFrameHeight);
}

}  // namespace tds::ui
