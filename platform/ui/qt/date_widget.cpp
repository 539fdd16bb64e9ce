// The date chooser: a date edit with a calendar and an optional tick box.
#include "platform/ui/qt/date_widget.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/ui/dt_picker.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

namespace {

QDate qdateOf(vb::Date d) {
    return QDate(vb::Year(d), vb::Month(d), vb::Day(d));
}

vb::Date vbDateOf(const QDate& d) {
    return vb::DateSerial(d.year(), d.month(), d.day());
}

// VB's custom date format in Qt's letters (they agree on d, M, y; VB's "m"
// outside a time is the month).
QString qtDateFormat(const DTPicker& c) {
    switch (c.Format()) {
        case 0:
            return "dd MMMM yyyy";
        case 2:
            return "HH:mm:ss";
        case 3: {
            QString f = toQString(c.CustomFormat());
            f.replace("mmmm", "MMMM").replace("mmm", "MMM").replace("mm", "MM");
            return f.isEmpty() ? QString("dd/MM/yyyy") : f;
        }
        default:
            return "dd/MM/yyyy";
    }
}

// A date edit that keys and clicks work as a Windows date picker's: it is
// one Tab stop (Tab leaves it, rather than walking its day, month and year);
// Alt+Down (or Alt+Up) and F4 open the calendar; a click on a part (the day,
// the month, the year) selects that part, so the digits typed next set it.
class PickerDateEdit : public QDateEdit {
  public:
    explicit PickerDateEdit(QWidget* parent) : QDateEdit(parent) {
        setCalendarPopup(true);
        // The typed text is its line edit's: a click there lands there.
        lineEdit()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once the click has put the caret in a part (and no drag chose a
        // stretch of text), that part is selected.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const bool handled = QDateEdit::eventFilter(watched, event);
            if (!lineEdit()->hasSelectedText()) setSelectedSection(currentSection());
            return handled;
        }
        return QDateEdit::eventFilter(watched, event);
    }

    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    void keyPressEvent(QKeyEvent* event) override {
        if (dropsList(*event)) {
            openCalendar();
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
    }

  private:
    // Where the calendar's arrow is drawn.
    QRect arrowRect() const {
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow,
                                       this);
    }

    // Opens the calendar as a click on its arrow does, so it shows the date
    // in the box and gives it back when closed without a choice.
    void openCalendar() {
        if (!isEnabled() || isReadOnly()) return;
        const QPointF at = arrowRect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QDateEdit::mousePressEvent(&press);
    }
};

}  // namespace

std::unique_ptr<Binding> dtPickerBinding(WidgetHost& w, DTPicker& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* tick = new QCheckBox(box);
    auto* date = new PickerDateEdit(box);
    row->addWidget(tick);
    row->addWidget(date, 1);
    b->widget = box;
    b->focus = date;
    QObject::connect(date, &QDateEdit::dateChanged, date, [&w, &c](const QDate& d) {
        if (w.syncing() || vbDateOf(d).serial == c.date().serial) return;
        dispatchUserAction(c, [&] { c.userPick(vbDateOf(d)); });
    });
    QObject::connect(tick, &QCheckBox::clicked, tick, [&w, &c](bool ticked) {
        if (!w.syncing()) dispatchUserAction(c, [&] { c.userTick(ticked); });
    });
    b->sync = [date, tick, &c] {
        // Each property only when it differs: a new display format or range
        // sets the date edit's text again and drops the section being typed in.
        if (tick->isVisibleTo(tick->parentWidget()) != c.CheckBox()) tick->setVisible(c.CheckBox());
        if (tick->isChecked() != c.checked()) tick->setChecked(c.checked());
        if (date->isEnabled() != c.checked()) date->setEnabled(c.checked());
        const QString format = qtDateFormat(c);
        if (date->displayFormat() != format) date->setDisplayFormat(format);
        const QDate low = c.MinDate() ? qdateOf(*c.MinDate()) : QDate(100, 1, 1);
        const QDate high = c.MaxDate() ? qdateOf(*c.MaxDate()) : QDate(9999, 12, 31);
        if (date->minimumDate() != low) date->setMinimumDate(low);
        if (date->maximumDate() != high) date->setMaximumDate(high);
        const QDate shown = qdateOf(c.date());
        if (date->date() != shown) date->setDate(shown);
    };
    return b;
}

}  // namespace tds::ui::qt
