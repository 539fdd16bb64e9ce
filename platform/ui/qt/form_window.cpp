// A form's dialog: its widgets, their places, the redraw from the model and
// the keys and focus changes that go back to it.
#include "platform/ui/qt/form_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/control_widgets.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/keys.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/more_widgets.h"
#include "platform/ui/qt/qt_frontend.h"

namespace tds::ui::qt {

namespace {

std::vector<FormWindow*>& windows() {
    static std::vector<FormWindow*> all;
    return all;
}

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

// Whether this desktop has the font of that name; asked once per name, as
// matching a font is slow and every redraw asks it of every control.
bool hasFont(const std::string& name) {
    static std::map<std::string, bool> known;
    auto it = known.find(name);
    if (it == known.end())
        it = known.emplace(name, QFontInfo(QFont(QString::fromStdString(name))).exactMatch()).first;
    return it->second;
}

bool hasGeometry(const Control* c) {
    return c->Width() > 0 || c->Height() > 0;
}

// Swallows Enter and Escape for the model and raises KeyDown and KeyPress
// for every other key before the widget reacts to it.
class KeyRouter : public QObject {
  public:
    KeyRouter(FormWindow& window, Binding& binding)
        : QObject(binding.widget), w_(window), b_(binding) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (replaying_) return false;
        // A modifier alone (the Shift before a capital) neither ends an edit
        // nor reaches the model: it acts with the key that follows.
        if (modifierAlone(key->key())) return false;
        // A cell's typed text reaches the sheet before the key acts on it
        // (Escape drops it: the cell's editor has closed unconfirmed).
        if (key->key() != Qt::Key_Escape && !commitOpenEdits()) {
            syncAll();
            return true;
        }
        // A focus move refused earlier belongs to that earlier key or click.
        w_.refusedFocus = nullptr;
        Control& control = *b_.control;
        Form& form = w_.form();
        const int code = vbKeyOf(key->key());
        const int shift = vbShiftOf(key->modifiers());
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
        if (code == vbKeyReturn || code == vbKeyEscape) {
            dispatchUserAction(form, [&] { form.pressKey(code, shift); });
            return true;
        }
        if (shift & vbAltMask) return false;  // access keys: Qt's shortcuts
        // During a run a key reaches only a control usable then (a text box).
        if (runUnderWay() && !control.usableDuringRun()) return true;
        if (auto* mask = dynamic_cast<MaskEdBox*>(&control))
            return maskedKey(*mask, *key, code, shift);
        // Keys the control handles itself (the grid's moves and clears; it raises KeyDown).
        if (b_.key && b_.key(code, shift)) return true;
        if (code != 0) {
            int keyCode = code;
            Form::dispatch([&] {
                if (form.KeyPreview() && form.onKeyDown) form.onKeyDown(keyCode, shift);
                if (keyCode != 0 && control.onKeyDown) control.onKeyDown(keyCode, shift);
            });
            if (keyCode == 0) {
                syncAll();
                return true;
            }
        }
        const QString text = key->text();
        if (text.size() == 1 &&
            (text[0].unicode() == 8 || (text[0].unicode() >= 32 && text[0].unicode() < 127))) {
            int ascii = text[0].unicode();
            const int typed = ascii;
            Form::dispatch([&] {
                if (form.KeyPreview() && form.onKeyPress) form.onKeyPress(ascii);
                if (ascii != 0 && control.onKeyPress) control.onKeyPress(ascii);
            });
            if (ascii == 0 || ascii != typed) {
                syncAll();
                if (ascii > 0 && ascii < 127) {
                    // The handler changed the character: the widget gets the new one.
                    QKeyEvent changed(QEvent::KeyPress, 0, key->modifiers(), QString(QChar(ascii)));
                    replaying_ = true;
                    QApplication::sendEvent(target, &changed);
                    replaying_ = false;
                }
                return true;
            }
        }
        syncAll();
        return false;
    }

  private:
    // A masked box edits through the model: its mask decides what each place takes.
    bool maskedKey(MaskEdBox& box, QKeyEvent& key, int code, int shift) {
        const QString text = key.text();
        // Ctrl with a letter is the box's own command (Ctrl+A selects all), not typing.
        if (!(shift & vbCtrlMask) && text.size() == 1 && text[0].unicode() >= 32 &&
            text[0].unicode() < 127) {
            dispatchUserAction(box, [&] { box.typeText(text.toStdString()); });
            return true;
        }
        switch (code) {
            case vbKeyBack:
            case vbKeyDelete:
            case vbKeyLeft:
            case vbKeyRight:
            case vbKeyHome:
            case vbKeyEnd:
                dispatchUserAction(box, [&] { box.pressKey(code, shift); });
                return true;
            default:
                return false;
        }
    }

    FormWindow& w_;
    Binding& b_;
    bool replaying_ = false;
};

// Alt with a key never types, in any window of the component and whatever
// takes the key there (a box, a grid's cell, a drop-down list, a date): an
// access key of the window reaches its button or field as Qt's shortcut and
// never arrives as a key; one that names nothing in the window comes as a
// key with Alt and is refused with the desktop's beep, as Windows beeps,
// rather than typed as its letter. Alt with a key that types nothing (Alt+Down
// drops a list) goes to the control. Installed once on the application.
class AltNeverTypes : public QObject {
  public:
    static void install() {
        static AltNeverTypes* filter = nullptr;
        if (filter || !qApp) return;
        filter = new AltNeverTypes(qApp);
        qApp->installEventFilter(filter);
    }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // AltGr (Ctrl+Alt on Windows) types the characters of the keyboard's
        // third level; it is no access key.
        if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier)
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint()) return false;
        if (!inComponentWindow(qobject_cast<QWidget*>(target))) return false;
        QApplication::beep();
        return true;
    }

  private:
    using QObject::QObject;
    // A widget of a form's window, or of a list or calendar dropped down
    // from one (a pop-up's parent is the widget it drops from).
    static bool inComponentWindow(QWidget* w) {
        for (; w; w = w->parentWidget())
            if (dynamic_cast<FormWindow*>(w)) return true;
        return false;
    }
};

}  // namespace

FormWindow::FormWindow(Form& form, bool modal) : form_(form), modal_(modal) {
    AltNeverTypes::install();
    setObjectName(QString::fromStdString(form.Name()));
    setModal(modal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The frame the form asks for: only a sizable window can be maximised.
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.sizable()) flags |= Qt::WindowMinMaxButtonsHint;
    setWindowFlags(flags);
    // A window without its icon (a fixed dialog) draws an empty one.
    if (!form.ShowIcon()) {
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        setWindowIcon(QIcon(none));
    }
    windows().push_back(this);
    build();
}

FormWindow::~FormWindow() {
    auto& all = windows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<FormWindow*>& FormWindow::openWindows() {
    return windows();
}

FormWindow* FormWindow::windowOf(const Form& form) {
    for (FormWindow* w : windows())
        if (&w->form() == &form) return w;
    return nullptr;
}

Binding* FormWindow::bindingOf(const Control* control) const {
    auto it = byControl_.find(control);
    return it == byControl_.end() ? nullptr : it->second;
}

QWidget* FormWindow::widgetOf(const Control& control) const {
    const Binding* b = bindingOf(&control);
    return b ? b->widget : nullptr;
}

Binding* FormWindow::bindingOfWidget(const QWidget* widget) const {
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        auto it = byWidget_.find(w);
        if (it != byWidget_.end()) return it->second;
    }
    return nullptr;
}

bool FormWindow::formOpen() const {
    return form_.Loaded() && form_.Visible();
}

void FormWindow::build() {
    body_ = this;
    // Top-level menus shown in the menu bar: the bar goes above the controls.
    for (Control* c : form_.controls()) {
        auto* menu = dynamic_cast<Menu*>(c);
        if (!menu || menu->parentMenu() || !menu->Visible()) continue;
        if (!menuBar_) {
            menuBar_ = new QMenuBar(this);
            body_ = new QWidget(this);
        }
        QMenu* entries = menuBar_->addMenu(QString::fromStdString(menu->Caption()));
        // Filled as it opens, so it always shows the entries as they are now.
        QObject::connect(entries, &QMenu::aboutToShow, entries,
                         [this, entries, menu] { fillMenu(*entries, form_, *menu); });
        topMenus_.emplace_back(menu, entries);
    }
    // Containers first, so their children have a widget to go into.
    std::vector<Control*> order;
    std::vector<Control*> pending = form_.controls();
    while (!pending.empty()) {
        std::vector<Control*> later;
        for (Control* c : pending) {
            Control* container = c->Container();
            bool ready = !container ||
                         std::find(order.begin(), order.end(), container) != order.end() ||
                         std::find(pending.begin(), pending.end(), container) == pending.end();
            (ready ? order : later).push_back(c);
        }
        if (later.size() == pending.size()) {  // a container loop: place the rest on the form
            order.insert(order.end(), later.begin(), later.end());
            break;
        }
        pending.swap(later);
    }
    for (Control* c : order) {
        QWidget* parent = body_;
        if (Binding* holder = bindingOf(c->Container()); holder && holder->inner)
            parent = holder->inner;
        std::unique_ptr<Binding> b = makeBinding(*this, *c, parent);
        if (!b) continue;
        if (b->widget) {
            b->widget->setObjectName(QString::fromStdString(
                c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "")));
            byWidget_[b->widget] = b.get();
            if (b->focus) {
                b->focus->installEventFilter(new KeyRouter(*this, *b));
                if (!c->TabStop()) b->focus->setFocusPolicy(Qt::ClickFocus);
            }
        }
        byControl_[c] = b.get();
        bindings_.push_back(std::move(b));
    }
    for (auto& b : bindings_) {
        if (auto* t = dynamic_cast<Timer*>(b->control)) {
            auto* timer = new QTimer(this);
            QObject::connect(timer, &QTimer::timeout, this, [t] {
                if (t->running()) tick([t] { t->fire(); });
            });
            timers_.emplace_back(t, timer);
        }
    }
    // Tab order: the model's TabIndex.
    std::vector<Binding*> tabbed;
    for (auto& b : bindings_)
        if (b->focus) tabbed.push_back(b.get());
    std::stable_sort(tabbed.begin(), tabbed.end(), [](Binding* a, Binding* b) {
        return a->control->TabIndex() < b->control->TabIndex();
    });
    for (std::size_t i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed[i - 1]->focus, tabbed[i]->focus);
    // A label's access key moves to the control after it in tab order.
    std::vector<Control*> all = form_.controls();
    std::stable_sort(all.begin(), all.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* label = dynamic_cast<Label*>(all[i]);
        if (!label || label->Caption().find('&') == std::string::npos) continue;
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            Binding* next = bindingOf(all[j]);
            if (next && next->focus) {
                static_cast<QLabel*>(bindingOf(label)->widget)->setBuddy(next->focus);
                break;
            }
        }
    }
    // The widgets show their texts before they are measured for the layout.
    syncing_ = true;
    for (auto& b : bindings_) {
        if (b->sync) b->sync();
        if (b->widget) b->widget->ensurePolished();
    }
    syncing_ = false;
    layout();
}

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

void FormWindow::mousePressEvent(QMouseEvent* event) {
    backgroundPressed_ = event->button() == Qt::LeftButton && onBackground(event->position());
    QDialog::mousePressEvent(event);
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked =
        backgroundPressed_ && event->button() == Qt::LeftButton && onBackground(event->position());
    backgroundPressed_ = false;
    QDialog::mouseReleaseEvent(event);
    if (clicked && formOpen()) dispatchUserAction(form_, [this] { form_.userClick(); });
}

bool FormWindow::onBackground(const QPointF& at) const {
    // Clicks a control does not take come up to the window: only the window's
    // own face counts.
    const QWidget* hit = childAt(at.toPoint());
    return !hit || hit == body_;
}

void FormWindow::syncCommon(Binding& b) {
    Control& c = *b.control;
    if (!b.widget) return;
    applyGeometry(b);
    if (b.widget->isVisibleTo(b.widget->parentWidget()) != c.Visible())
        b.widget->setVisible(c.Visible());
    if (b.widget->isEnabled() != c.Enabled()) b.widget->setEnabled(c.Enabled());
    const QString tip = QString::fromStdString(c.ToolTipText());
    if (b.widget->toolTip() != tip) b.widget->setToolTip(tip);
    QFont font = b.widget->font();
    const double points = c.FontSize() > 0 ? c.FontSize() : 8.25;
    // The windows were sized for a narrow bitmap font: where the model names
    // it (or a font this desktop lacks), the desktop's font is drawn condensed.
    const int stretch = hasFont(c.FontName()) ? QFont::Unstretched : QFont::SemiCondensed;
    if (font.pointSizeF() != points || font.bold() != c.FontBold() || font.stretch() != stretch) {
        font.setPointSizeF(points);
        font.setBold(c.FontBold());
        font.setStretch(stretch);
        b.widget->setFont(font);
    }
    // Colours the model sets itself; system colours keep the desktop's palette.
    QPalette palette = b.widget->palette();
    bool changed = false;
    if (!isSystemColour(c.ForeColor()) &&
        palette.color(QPalette::WindowText) != qtColour(c.ForeColor())) {
        palette.setColor(QPalette::WindowText, qtColour(c.ForeColor()));
        palette.setColor(QPalette::Text, qtColour(c.ForeColor()));
        palette.setColor(QPalette::ButtonText, qtColour(c.ForeColor()));
        changed = true;
    }
    if (!isSystemColour(c.BackColor()) &&
        palette.color(QPalette::Window) != qtColour(c.BackColor())) {
        palette.setColor(QPalette::Window, qtColour(c.BackColor()));
        palette.setColor(QPalette::Base, qtColour(c.BackColor()));
        palette.setColor(QPalette::Button, qtColour(c.BackColor()));
        b.widget->setAutoFillBackground(true);
        changed = true;
    }
    if (changed) b.widget->setPalette(palette);
}

void FormWindow::syncFromModel() {
    if (!formOpen()) {
        if (isVisible() || modal_) {
            syncing_ = true;
            if (modal_)
                done(0);
            else
                hide();
            syncing_ = false;
        }
        return;
    }
    syncing_ = true;
    const QString title = QString::fromStdString(form_.Caption());
    if (windowTitle() != title) setWindowTitle(title);
    // A window the model colours (a white dialog) has its face in that
    // colour; its labels and frames stand on it.
    if (!isSystemColour(form_.BackColor()) &&
        palette().color(QPalette::Window) != qtColour(form_.BackColor())) {
        QPalette face = palette();
        face.setColor(QPalette::Window, qtColour(form_.BackColor()));
        setPalette(face);
        setAutoFillBackground(true);
    }
    if (isEnabled() != form_.Enabled()) {
        setEnabled(form_.Enabled());
        // Disabling the window took the keyboard focus off its controls (a
        // window busy with a computation); enabled again, its active control
        // has the focus back, so the person's next key reaches it.
        if (form_.Enabled()) shownActive_ = nullptr;
    }
    for (auto& b : bindings_) {
        syncCommon(*b);
        if (b->sync) b->sync();
    }
    for (auto& [menu, entries] : topMenus_) {
        entries->menuAction()->setText(QString::fromStdString(menu->Caption()));
        entries->menuAction()->setVisible(menu->Visible());
        entries->menuAction()->setEnabled(menu->Enabled());
    }
    for (auto& [t, timer] : timers_) {
        if (t->running()) {
            if (!timer->isActive() || timer->interval() != t->Interval())
                timer->start(t->Interval());
        } else if (timer->isActive()) {
            timer->stop();
        }
    }
    const bool busy = form_.MousePointer() == vbHourglass;
    if (busy && (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != Qt::WaitCursor))
        setCursor(Qt::WaitCursor);
    else if (!busy && testAttribute(Qt::WA_SetCursor))
        unsetCursor();
    Control* active = form_.ActiveControl();
    if (active != shownActive_) {
        shownActive_ = active;
        if (Binding* b = bindingOf(active); b && b->focus) {
            restoringFocus_ = true;
            b->focus->setFocus(Qt::OtherFocusReason);
            restoringFocus_ = false;
        }
    }
    syncing_ = false;
    // The active control was hidden or disabled and Qt gave the focus to the
    // next control: the model's focus moves there too, as VB moves it on.
    if (QWidget* to = focusMovedWhileSyncing_; to) {
        focusMovedWhileSyncing_ = nullptr;
        const Binding* active = bindingOf(form_.ActiveControl());
        const bool lost =
            !active || !active->focus || !active->focus->isVisible() || !active->focus->isEnabled();
        if (lost && to->hasFocus()) focusMoved(nullptr, to);
    }
}

void FormWindow::focusMoved(QWidget* from, QWidget* to) {
    if (restoringFocus_ || !formOpen()) return;
    if (syncing_) {
        focusMovedWhileSyncing_ = to;
        return;
    }
    Binding* target = bindingOfWidget(to);
    if (!target || !target->control->focusable()) return;
    Control* control = target->control;
    if (form_.ActiveControl() == control) return;
    bool moved = true;
    Form::dispatch([&] { moved = form_.moveFocus(control); });
    if (!moved) {
        refusedFocus = control;
        if (Binding* back = bindingOf(form_.ActiveControl()); back && back->focus) {
            restoringFocus_ = true;
            back->focus->setFocus(Qt::OtherFocusReason);
            restoringFocus_ = false;
        }
    }
    shownActive_ = form_.ActiveControl();
    syncAll();
}

bool FormWindow::event(QEvent* event) {
    // Qt gives the focus to the window's last focused widget once every
    // widget has heard of the activation, and to the next control when that
    // widget is gone or hidden (a cell's editor that closed meanwhile).
    if (event->type() == QEvent::WindowActivate && formOpen() && !syncing_) {
        const Binding* active = bindingOf(form_.ActiveControl());
        QWidget* has = focusWidget();
        if (active && active->focus && active->focus->isVisible() && active->focus->isEnabled() &&
            (!has || !has->isVisible() || bindingOfWidget(has) != active)) {
            restoringFocus_ = true;
            active->focus->setFocus(Qt::ActiveWindowFocusReason);
            restoringFocus_ = false;
        }
    }
    return QDialog::event(event);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Keys no control took (no control has the focus): Enter and Escape still
    // reach the Default and Cancel buttons.
    const int code = vbKeyOf(event->key());
    if (code == vbKeyReturn || code == vbKeyEscape) {
        dispatchUserAction(form_, [&] { form_.pressKey(code, vbShiftOf(event->modifiers())); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (syncing_ || !formOpen()) {
        event->accept();
        return;
    }
    dispatchUserAction(form_, [this] { form_.userClose(); });
}

void FormWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
}

void FormWindow::redrawAll() {
    // Forms shown modeless since the last redraw get a window of their own.
    for (Form* f : Form::loadedForms()) {
        if (f->Visible() && !f->isModal() && !windowOf(*f)) {
            auto* w = new FormWindow(*f, false);
            w->setAttribute(Qt::WA_DeleteOnClose, true);
            w->syncFromModel();
            w->show();
        }
    }
    const std::vector<FormWindow*> all = windows();
    for (FormWindow* w : all) {
        if (std::find(windows().begin(), windows().end(), w) == windows().end()) continue;
        w->syncFromModel();
        if (!w->modal_ && !w->formOpen()) {
            w->close();
            w->deleteLater();
        }
    }
}

}  // namespace tds::ui::qt
