// Where a form window's controls stand: the places the model gives them in
// twips, the frontend's own flow for those it gives none, docked picture
// boxes, the window's size, and the person resizing it.
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/qt_frontend.h"

namespace tds::ui::qt {

namespace {

// Spacing of the frontend's own layout, in pixels.
constexpr int kMargin = 12;
constexpr int kGap = 8;
// The frame a window manager draws round a dialog: VB's Width and Height
// include it, Qt's client size does not.
constexpr int kFrameSide = 4;
constexpr int kFrameTitle = 26;
// The least a person can make a sizable window, in pixels.
constexpr int kMinimumWidth = 240;
constexpr int kMinimumHeight = 160;

double screenDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

bool isInput(const Control* c) {
    return dynamic_cast<const TextBox*>(c) || dynamic_cast<const ComboBox*>(c) ||
           dynamic_cast<const DTPicker*>(c) || dynamic_cast<const MaskEdBox*>(c);
}

bool isContainer(const Control* c) {
    return dynamic_cast<const Frame*>(c) || dynamic_cast<const PictureBox*>(c);
}

bool isDocked(const Control* c) {
    auto* p = dynamic_cast<const PictureBox*>(c);
    return p && p->Align() != vbAlignNone;
}

bool hasGeometry(const Control* c) {
    return c->Width() > 0 || c->Height() > 0;
}

}  // namespace

void FormWindow::applyGeometry(Binding& b) {
    const Control& c = *b.control;
    if (b.autoPlaced || !b.widget || isDocked(&c)) return;
    const double dpi = screenDpi();
    const QRect place(twipsToPixels(c.Left(), dpi), twipsToPixels(c.Top(), dpi),
                      std::max(1, twipsToPixels(c.Width(), dpi)),
                      std::max(1, twipsToPixels(c.Height(), dpi)));
    if (b.widget->geometry() != place) b.widget->setGeometry(place);
}

// The frontend's own flow layout, for controls the model gives no place:
// top to bottom in tab order, a label beside the input that follows it, the
// command buttons in a row at the bottom right.

std::vector<Binding*> FormWindow::autoPlacedChildren(Control* container) const {
    std::vector<Binding*> kids;
    for (Control* c : form_.controls()) {
        Binding* b = bindingOf(c);
        if (b && b->widget && c->Container() == container && !isDocked(c)) kids.push_back(b);
    }
    std::stable_sort(kids.begin(), kids.end(), [](Binding* a, Binding* b) {
        return a->control->TabIndex() < b->control->TabIndex();
    });
    return kids;
}

namespace {

// Places the command buttons in a row at the bottom right of what stands
// above them (`right` and `y` move on past them).
void placeButtonRow(const std::vector<Binding*>& buttons, int& right, int& y) {
    if (buttons.empty()) return;
    int total = 0, height = 0;
    for (Binding* b : buttons) {
        QSize s = b->widget->sizeHint().expandedTo(QSize(88, 0));
        total += s.width() + kGap;
        height = std::max(height, s.height());
    }
    total -= kGap;
    right = std::max(right, kMargin + total);
    int x = right - total;
    y += kGap;
    for (Binding* b : buttons) {
        QSize s = b->widget->sizeHint().expandedTo(QSize(88, 0));
        b->widget->setGeometry(x, y, s.width(), height);
        x += s.width() + kGap;
    }
    y += height + kGap;
}

}  // namespace

// The size a control the flow places asks for: containers as large as their
// own flow, inputs and progress bars wide enough to use, lists, tables and
// grids with room for a few columns and rows.
QSize FormWindow::flowSize(Binding& b) {
    Control* c = b.control;
    QSize size = b.widget->sizeHint();
    if (isContainer(c)) size = size.expandedTo(flow(c));
    if (isInput(c)) size.setWidth(std::max(size.width(), 200));
    if (qobject_cast<QAbstractItemView*>(b.widget) || b.widget->findChild<QAbstractItemView*>())
        size = size.expandedTo(QSize(520, 200));
    if (dynamic_cast<ProgressBar*>(c)) size.setWidth(std::max(size.width(), 240));
    return size;
}

QSize FormWindow::flow(Control* container) {
    const std::vector<Binding*> kids = autoPlacedChildren(container);
    int top = kMargin;
    if (container && dynamic_cast<Frame*>(container)) top += fontMetrics().height();
    int right = 0, y = top, labelWidth = 0;
    for (std::size_t i = 0; i + 1 < kids.size(); ++i)
        if (dynamic_cast<Label*>(kids[i]->control) && isInput(kids[i + 1]->control))
            labelWidth = std::max(labelWidth, kids[i]->widget->sizeHint().width());
    // Children placed by the model still count for the container's size.
    for (Binding* b : kids) {
        if (b->autoPlaced) continue;
        right = std::max(right, b->widget->geometry().right() + 1);
        y = std::max(y, b->widget->geometry().bottom() + 1 + kGap);
    }
    std::vector<Binding*> buttons, rowLabels;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Binding* b = kids[i];
        if (!b->autoPlaced) continue;
        Control* c = b->control;
        if (dynamic_cast<CommandButton*>(c)) {
            buttons.push_back(b);
            continue;
        }
        const QSize size = flowSize(*b);
        if (dynamic_cast<Label*>(c) && i + 1 < kids.size() && kids[i + 1]->autoPlaced &&
            isInput(kids[i + 1]->control)) {
            // A label and its input side by side on one row.
            Binding* input = kids[i + 1];
            QSize inputSize = input->widget->sizeHint();
            inputSize.setWidth(std::max(inputSize.width(), 200));
            const int row = std::max(size.height(), inputSize.height());
            b->widget->setGeometry(kMargin, y + (row - size.height()) / 2, labelWidth,
                                   size.height());
            const int x = kMargin + labelWidth + kGap;
            input->widget->setGeometry(x, y, inputSize.width(), inputSize.height());
            right = std::max(right, x + inputSize.width());
            y += row + kGap;
            ++i;
            continue;
        }
        b->widget->setGeometry(kMargin, y, size.width(), size.height());
        right = std::max(right, kMargin + size.width());
        y += size.height() + kGap;
        if (dynamic_cast<Label*>(c)) rowLabels.push_back(b);
    }
    placeButtonRow(buttons, right, y);
    // A label alone on its row takes the row's width: its text changes as
    // the program runs ("Calculating 17/200 ...") and must not be cut
    // to the width of the text it first had.
    for (Binding* b : rowLabels)
        b->widget->resize(std::max(b->widget->width(), right - kMargin), b->widget->height());
    QSize needed(right + kMargin, y - kGap + kMargin);
    if (container) {
        if (Binding* holder = bindingOf(container); holder && holder->autoPlaced)
            holder->widget->resize(needed);
    }
    return needed;
}

void FormWindow::layout() {
    const double dpi = screenDpi();
    for (auto& b : bindings_)
        b->autoPlaced = b->widget && !hasGeometry(b->control) && !isDocked(b->control);
    for (auto& b : bindings_) applyGeometry(*b);
    QSize content = flow(nullptr);
    // Docked picture boxes: along the bottom or top edge, the form's full width.
    int docked = 0;
    for (auto& b : bindings_) {
        if (!isDocked(b->control)) continue;
        QSize inside = flow(b->control);
        int h =
            b->control->Height() > 0 ? twipsToPixels(b->control->Height(), dpi) : inside.height();
        b->widget->resize(b->widget->width(), h);
        docked += h;
        content.setWidth(std::max(content.width(), inside.width()));
    }
    int width = twipsToPixels(form_.Width(), dpi) - 2 * kFrameSide;
    int height = twipsToPixels(form_.Height(), dpi) - kFrameSide - kFrameTitle;
    // A sizable window opens at its designed size and its controls follow
    // it; a fixed one is as large as its controls need.
    if (!form_.sizable()) {
        width = std::max(width, content.width());
        height = std::max(height, content.height() + docked);
    }
    const int bar = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (form_.sizable()) {
        setMinimumSize(kMinimumWidth, kMinimumHeight);
        resize(width, height + bar);
    } else {
        setFixedSize(width, height + bar);
    }
    placeBody(width, height);
    if (form_.Left() != 0 || form_.Top() != 0) {
        move(twipsToPixels(form_.Left(), dpi), twipsToPixels(form_.Top(), dpi));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width / 2, height / 2));
    }
    laidOut_ = true;
}

WindowFrame windowFrameTwips() {
    const double k = 1440.0 / screenDpi();
    return {2 * kFrameSide * k, (kFrameSide + kFrameTitle) * k};
}

void FormWindow::placeBody(int width, int height) {
    // Docked picture boxes: along the bottom or top edge, the form's full width.
    int bottom = height, top = 0;
    for (auto& b : bindings_) {
        if (!isDocked(b->control)) continue;
        const int h = b->widget->height();
        if (static_cast<PictureBox*>(b->control)->Align() == vbAlignTop) {
            b->widget->setGeometry(0, top, width, h);
            top += h;
        } else {
            bottom -= h;
            b->widget->setGeometry(0, bottom, width, h);
        }
    }
    if (menuBar_) {
        const int bar = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, width, bar);
        body_->setGeometry(0, bar, width, height);
    }
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!laidOut_ || !form_.sizable()) return;
    const int bar = menuBar_ ? menuBar_->height() : 0;
    placeBody(width(), height() - bar);
    if (syncing_ || !formOpen() || !isVisible()) return;
    // The person resized or maximised the window: the form's size (its frame
    // included, as the form counts it) and its Resize, which lays it out anew.
    const double k = 1440.0 / screenDpi();
    const double twipsWide = (width() + 2 * kFrameSide) * k;
    const double twipsHigh = (height() + kFrameSide + kFrameTitle) * k;
    if (std::abs(twipsWide - form_.Width()) < k && std::abs(twipsHigh - form_.Height()) < k) return;
    dispatchUserAction(form_, [&] { form_.userResize(twipsWide, twipsHigh); });
}

}  // namespace tds::ui::qt
