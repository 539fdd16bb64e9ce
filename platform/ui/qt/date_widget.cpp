// The date chooser: the date shown part by part, a calendar dropped down
// from it, and an optional tick box.
#include "platform/ui/qt/date_widget.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/dt_picker.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/keys.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

namespace {

QDate qdateOf(vb::Date d) {
    return QDate(vb::Year(d), vb::Month(d), vb::Day(d));
}

vb::Date vbDateOf(const QDate& d) {
    return vb::DateSerial(d.year(), d.month(), d.day());
}

bool separatorOrDigit(QChar c) {
    return (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.';
}

// The keys the chooser takes as typing into its parts: digits and
// separators, the arrows, Home, End, and Ctrl+A. Any other key acts on the
// entry as it stands (taken, or refused) first, as a key in another control
// would.
bool typingKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier) return key.key() == Qt::Key_A;
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (key.text().size() == 1 && separatorOrDigit(key.text()[0])) return true;
    switch (key.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

// The calendar dropped down from the chooser: a day chosen in it (a click,
// or Enter on the day the arrows reached) is picked; Escape closes it alone.
class CalendarPopup : public QFrame {
  public:
    explicit CalendarPopup(QWidget* owner) : QFrame(owner, Qt::Popup) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(1, 1, 1, 1);
        calendar = new QCalendarWidget(this);
        column->addWidget(calendar);
    }
    QCalendarWidget* calendar;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

// The box of the date: it shows what the chooser shows, with the selected
// part marked, and hands a person's keys and clicks to the chooser, which
// holds the parts, the entry under way and its rule. An entry under way is
// taken (or refused) before whatever the person does next elsewhere.
class DateEntry : public QLineEdit {
  public:
    DateEntry(DTPicker& c, QWidget* parent) : QLineEdit(parent), c_(c) {
        setObjectName("DateEntry");
        // The chooser edits; the box only shows (no caret, no paste, no menu).
        setReadOnly(true);
        setContextMenuPolicy(Qt::NoContextMenu);
        QAction* drop = addAction(arrowIcon(), QLineEdit::TrailingPosition);
        QObject::connect(drop, &QAction::triggered, this, [this] { openCalendar(); });
        setOpenEditCommit(this, [this] {
            if (ownKey_ || !c_.entryPending()) return true;
            bool kept = true;
            tick([&] { kept = c_.leave(); });
            return kept;
        });
    }
    ~DateEntry() override { setOpenEditCommit(this, {}); }

    // The text and the selected part as the chooser has them.
    void showChooser() {
        setTextIfChanged(this, toQString(c_.shownText()));
        // An unticked date is drawn grey, as a disabled one, but keeps the
        // focus for the Space that ticks it.
        if (greyed_ != !c_.checked()) {
            greyed_ = !c_.checked();
            QPalette grey;
            if (greyed_) {
                grey = palette();
                const QColor faint = grey.color(QPalette::Disabled, QPalette::Text);
                grey.setColor(QPalette::Active, QPalette::Text, faint);
                grey.setColor(QPalette::Inactive, QPalette::Text, faint);
            }
            setPalette(grey);
        }
        if (hasFocus() && c_.checked()) {
            const auto [start, length] = c_.selectedSpan();
            if (selectionStart() != start || selectedText().size() != length)
                setSelection(start, length);
        } else if (hasSelectedText()) {
            deselect();
        }
    }

    // Brackets every key that reaches the box, the window's handling of it
    // included, so that the chooser's own typing keys do not take the entry
    // they are part of. Called once the window's key handling is in place:
    // the filter installed last sees a key first.
    void bracketKeys() {
        if (!bracket_) bracket_ = new KeyBracket(*this);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (dropsList(*event)) {
            openCalendar();
            event->accept();
            return;
        }
        const QString text = event->text();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && text.size() == 1 && separatorOrDigit(text[0])) {
            const char typed = text[0].toLatin1();
            dispatchUserAction(c_, [&] { c_.typeCharacter(typed); });
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Space && plain) {
            dispatchUserAction(c_, [&] { c_.tickKey(); });
            event->accept();
            return;
        }
        if (typingKey(*event)) {
            const int code = vbKeyOf(event->key());
            const int shift = vbShiftOf(event->modifiers()) & ~vbShiftMask;
            dispatchUserAction(c_, [&] { c_.partKey(code, shift); });
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->ignore();
    }

    // A click selects the part it lands on, once the focus is here (or will
    // be, when the click also brings the window to the front).
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || window()->focusWidget() != this) return;
        const int at = cursorPositionAt(event->position().toPoint());
        dispatchUserAction(c_, [&] { c_.selectPartAt(at); });
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

    // Tab and Shift+Tab alike bring the focus to the first part (the day), as
    // a date is typed from its start whichever way the clerk came.
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (!c_.entryPending() &&
            (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
            c_.selectPart(0);
        showChooser();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        showChooser();
    }

  private:
    // Sends a typing key on to the box again, with ownKey_ set meanwhile.
    class KeyBracket : public QObject {
      public:
        explicit KeyBracket(DateEntry& entry) : QObject(&entry), entry_(entry) {
            entry.installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress || entry_.ownKey_ ||
                !typingKey(*static_cast<QKeyEvent*>(event)))
                return false;
            entry_.ownKey_ = true;
            QCoreApplication::sendEvent(&entry_, event);
            entry_.ownKey_ = false;
            return true;
        }

      private:
        DateEntry& entry_;
    };

    // The arrow of a drop-down list, as the desktop's style draws it.
    QIcon arrowIcon() const {
        QPixmap arrow(16, 16);
        arrow.fill(Qt::transparent);
        QPainter paint(&arrow);
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(4, 4, 8, 8);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &paint, this);
        return QIcon(arrow);
    }

    // Drops the calendar down on the chooser's date, once the entry under
    // way is taken (a refused one leaves it closed).
    void openCalendar() {
        if (!isEnabled() || !c_.usable() || !c_.checked()) return;
        if (!commitOpenEdits()) {
            syncAll();
            return;
        }
        if (!popup_) {
            popup_ = new CalendarPopup(this);
            auto pick = [this](const QDate& d) {
                popup_->close();
                dispatchUserAction(c_, [&] { c_.userPick(vbDateOf(d)); });
            };
            QObject::connect(popup_->calendar, &QCalendarWidget::activated, this, pick);
            QObject::connect(popup_->calendar, &QCalendarWidget::clicked, this, pick);
        }
        QCalendarWidget* calendar = popup_->calendar;
        calendar->setDateRange(qdateOf(c_.firstDate()), qdateOf(c_.lastDate()));
        calendar->setSelectedDate(qdateOf(std::max(c_.date(), c_.firstDate())));
        popup_->adjustSize();
        QPoint at = mapToGlobal(QPoint(0, height()));
        if (QScreen* s = screen()) {
            const QRect room = s->availableGeometry();
            if (at.y() + popup_->height() > room.bottom())
                at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
            at.setX(std::clamp(at.x(), room.left(), room.right() - popup_->width()));
        }
        popup_->move(at);
        popup_->show();
        calendar->setFocus(Qt::PopupFocusReason);
    }

    DTPicker& c_;
    QPointer<CalendarPopup> popup_;
    KeyBracket* bracket_ = nullptr;
    bool ownKey_ = false;
    bool greyed_ = false;
};

}  // namespace

std::unique_ptr<Binding> dtPickerBinding(WidgetHost& w, DTPicker& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The tick is no Tab stop of its own: the chooser is one, where Space ticks.
    auto* tick = new QCheckBox(box);
    tick->setFocusPolicy(Qt::NoFocus);
    auto* date = new DateEntry(c, box);
    row->addWidget(tick);
    row->addWidget(date, 1);
    b->widget = box;
    b->focus = date;
    QObject::connect(tick, &QCheckBox::clicked, tick, [&w, &c](bool ticked) {
        if (!w.syncing()) dispatchUserAction(c, [&] { c.userTick(ticked); });
    });
    b->sync = [date, tick, &c] {
        if (tick->isVisibleTo(tick->parentWidget()) != c.CheckBox()) tick->setVisible(c.CheckBox());
        if (tick->isChecked() != c.checked()) tick->setChecked(c.checked());
        date->showChooser();
        date->bracketKeys();
    };
    return b;
}

}  // namespace tds::ui::qt
