// One Qt widget per kind of control: how each is made, redrawn from the model,
// and how what a person does in it reaches the model.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>

#include "platform/grid/spread.h"
#include "platform/report/viewer/viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/grid_widget.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/more_widgets.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/report_widget.h"
#include "platform/ui/qt/view_rows.h"
#include "platform/ui/record_list.h"
#include "platform/ui/tree_view.h"

namespace tds::ui::qt {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QDate qdateOf(vb::Date d) {
    return QDate(vb::Year(d), vb::Month(d), vb::Day(d));
}

vb::Date vbDateOf(const QDate& d) {
    return vb::DateSerial(d.year(), d.month(), d.day());
}

// Mouse clicks on widgets that have no click of their own (labels, frames,
// picture boxes), and double clicks on any control.
class MouseRouter : public QObject {
  public:
    MouseRouter(QWidget* widget, Control& control, bool clicks)
        : QObject(widget), widget_(widget), control_(control), clicks_(clicks) {
        // Moves without a button held reach a control that asks for them.
        if (control.onMouseMove) widget->setMouseTracking(true);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonRelease)
            mouse(type, *static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::MouseButtonDblClick) {
            FormWindow::act([this] { control_.dblClick(); });
            return false;
        }
        if (clicks_ && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FormWindow::act([this] { control_.click(); });
        }
        return false;
    }

  private:
    // MouseDown, MouseMove and MouseUp with the buttons, Shift and the place
    // in twips from the control's corner.
    void mouse(QEvent::Type type, const QMouseEvent& m) {
        auto& handler = type == QEvent::MouseButtonPress ? control_.onMouseDown
                        : type == QEvent::MouseMove      ? control_.onMouseMove
                                                         : control_.onMouseUp;
        if (!handler) return;
        const Qt::MouseButtons held =
            type == QEvent::MouseMove ? m.buttons() : Qt::MouseButtons(m.button());
        int button = 0;
        if (held & Qt::LeftButton) button |= vbLeftButton;
        if (held & Qt::RightButton) button |= vbRightButton;
        if (held & Qt::MiddleButton) button |= vbMiddleButton;
        const double k = 1440.0 / widget_->logicalDpiX();
        const double x = m.position().x() * k, y = m.position().y() * k;
        const int shift = vbShiftOf(m.modifiers());
        FormWindow::act([&] {
            if (type == QEvent::MouseButtonPress)
                control_.mouseDown(button, x, y, shift);
            else if (type == QEvent::MouseMove)
                control_.mouseMove(button, x, y, shift);
            else
                control_.mouseUp(button, x, y, shift);
        });
    }

    QWidget* widget_;
    Control& control_;
    bool clicks_;
};

void routeMouse(QWidget* widget, Control& control, bool clicks) {
    widget->setProperty("mouseRouted", true);
    widget->installEventFilter(new MouseRouter(widget, control, clicks));
}

// A click from Qt, unless the focus move that came with it was refused.
void clickUnlessRefused(FormWindow& w, Control& control) {
    if (w.refusedFocus == &control) {
        w.refusedFocus = nullptr;
        return;
    }
    w.refusedFocus = nullptr;
    FormWindow::act([&control] { control.click(); });
}

template <class W>
void setTextIfChanged(W* widget, const QString& text) {
    if (widget->text() != text) widget->setText(text);
}

// A sunken panel for a bordered label or picture box; set only when it
// differs, as setting it repaints the widget.
void setFrameIfChanged(QFrame* widget, int borderStyle) {
    const int style = borderStyle ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame;
    if (widget->frameStyle() != style) widget->setFrameStyle(style);
}

// A combo box that tells the model when its list drops down.
class DropDownCombo : public QComboBox {
  public:
    DropDownCombo(QWidget* parent, ComboBox& model) : QComboBox(parent), model_(model) {}
    void showPopup() override {
        FormWindow::act([this] {
            if (model_.onDropDown) model_.onDropDown();
        });
        QComboBox::showPopup();
    }

  private:
    ComboBox& model_;
};

QStringList itemTexts(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& s : items) list << q(s);
    return list;
}

// A click that brings the focus to a text box: its GotFocus may select the
// text (a search box, so the next id typed replaces the last), and Qt's own
// press then drops that selection to put the caret at the click. The
// selection the box had once the focus arrived is kept.
class SelectionOnFocusClick : public QObject {
  public:
    SelectionOnFocusClick(QLineEdit* edit, TextBox& control)
        : QObject(edit), edit_(edit), control_(control) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            focusByClick_ = true;
        if (event->type() != QEvent::MouseButtonPress || !focusByClick_) return false;
        focusByClick_ = false;
        const int start = control_.SelStart(), length = control_.SelLength();
        edit_->event(event);  // the press itself: the caret goes to the click
        if (length > 0) edit_->setSelection(start, length);
        return true;
    }

  private:
    QLineEdit* edit_;
    TextBox& control_;
    bool focusByClick_ = false;
};

std::unique_ptr<Binding> label(FormWindow& w, Label& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QLabel(parent);
    b->widget = widget;
    routeMouse(widget, c, true);
    b->sync = [widget, &c] {
        // With a buddy the label draws its access key itself.
        const QString text = widget->buddy() ? q(c.Caption()) : q(shownCaption(c.Caption()));
        setTextIfChanged(widget, text);
        widget->setAlignment(qtAlignment(c.Alignment()) | Qt::AlignTop);
        // Each only when it differs: setting either repaints the label.
        if (widget->wordWrap() != c.WordWrap()) widget->setWordWrap(c.WordWrap());
        setFrameIfChanged(widget, c.BorderStyle());
    };
    return b;
}

std::unique_ptr<Binding> textBox(FormWindow& w, TextBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    if (c.MultiLine()) {
        auto* edit = new QPlainTextEdit(parent);
        b->widget = b->focus = edit;
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&w, edit, &c] {
            if (w.syncing()) return;
            FormWindow::act([&] { c.Text(edit->toPlainText().toStdString()); });
        });
        b->sync = [edit, &c] {
            if (edit->toPlainText().toStdString() != c.Text()) edit->setPlainText(q(c.Text()));
            if (edit->isReadOnly() != c.Locked()) edit->setReadOnly(c.Locked());
        };
        return b;
    }
    auto* edit = new QLineEdit(parent);
    b->widget = b->focus = edit;
    edit->installEventFilter(new SelectionOnFocusClick(edit, c));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &c](const QString& text) {
        const int caret = edit->cursorPosition();
        FormWindow::act([&] {
            c.Text(text.toStdString());  // a person's edit: Change fires
            c.SelStart(caret);
        });
    });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [&w, edit, &c](int, int now) {
        if (w.syncing()) return;
        c.SelStart(edit->hasSelectedText() ? edit->selectionStart() : now);
        c.SelLength(edit->hasSelectedText() ? edit->selectedText().size() : 0);
    });
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [&w, edit, &c] {
        if (w.syncing() || !edit->hasSelectedText()) return;
        c.SelStart(edit->selectionStart());
        c.SelLength(static_cast<int>(edit->selectedText().size()));
    });
    auto shown = std::make_shared<std::pair<int, int>>(-1, -1);
    b->sync = [edit, &c, shown] {
        if (edit->text().toStdString() != c.Text()) edit->setText(q(c.Text()));
        // Each property only when it differs: QLineEdit sets its text again on
        // a new maximum length, which drops the selection a person is typing over.
        const int maxLength = c.MaxLength() > 0 ? c.MaxLength() : 32767;
        if (edit->maxLength() != maxLength) edit->setMaxLength(maxLength);
        if (edit->isReadOnly() != c.Locked()) edit->setReadOnly(c.Locked());
        const Qt::Alignment alignment = qtAlignment(c.Alignment()) | Qt::AlignVCenter;
        if (edit->alignment() != alignment) edit->setAlignment(alignment);
        const auto echo = c.PasswordChar().empty() ? QLineEdit::Normal : QLineEdit::Password;
        if (edit->echoMode() != echo) edit->setEchoMode(echo);
        // The caret and selection the model set in code.
        if (shown->first != c.SelStart() || shown->second != c.SelLength()) {
            *shown = {c.SelStart(), c.SelLength()};
            if (c.SelLength() > 0)
                edit->setSelection(c.SelStart(), c.SelLength());
            else
                edit->setCursorPosition(c.SelStart());
        }
    };
    return b;
}

std::unique_ptr<Binding> button(FormWindow& w, CommandButton& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QPushButton(parent);
    widget->setAutoDefault(false);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QPushButton::clicked, widget, [&w, &c] { clickUnlessRefused(w, c); });
    b->sync = [widget, &c] {
        setTextIfChanged(widget, q(c.Caption()));
        if (widget->isDefault() != c.Default()) widget->setDefault(c.Default());
    };
    return b;
}

std::unique_ptr<Binding> checkBox(FormWindow& w, CheckBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QCheckBox(parent);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QCheckBox::clicked, widget, [&w, &c] { clickUnlessRefused(w, c); });
    b->sync = [widget, &c] {
        setTextIfChanged(widget, q(c.Caption()));
        // Each only when it differs: setting the state repaints the box.
        if (widget->isTristate() != (c.Value() == vbGrayed))
            widget->setTristate(c.Value() == vbGrayed);
        const Qt::CheckState state = c.Value() == vbChecked  ? Qt::Checked
                                     : c.Value() == vbGrayed ? Qt::PartiallyChecked
                                                             : Qt::Unchecked;
        if (widget->checkState() != state) widget->setCheckState(state);
        const Qt::LayoutDirection direction =
            c.Alignment() == vbRightJustify ? Qt::RightToLeft : Qt::LeftToRight;
        if (widget->layoutDirection() != direction) widget->setLayoutDirection(direction);
    };
    return b;
}

std::unique_ptr<Binding> optionButton(FormWindow& w, OptionButton& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QRadioButton(parent);
    widget->setAutoExclusive(false);  // the model keeps the group
    b->widget = b->focus = widget;
    QObject::connect(widget, &QRadioButton::clicked, widget,
                     [&w, &c] { clickUnlessRefused(w, c); });
    b->sync = [widget, &c] {
        setTextIfChanged(widget, q(c.Caption()));
        if (widget->isChecked() != c.Value()) widget->setChecked(c.Value());
    };
    return b;
}

std::unique_ptr<Binding> frame(FormWindow&, Frame& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QGroupBox(parent);
    // A frame paints its background, as in VB: one opened over other controls hides them.
    widget->setAutoFillBackground(true);
    b->widget = b->inner = widget;
    routeMouse(widget, c, true);
    b->sync = [widget, &c] {
        const QString title = q(shownCaption(c.Caption()));
        if (widget->title() != title) widget->setTitle(title);
    };
    return b;
}

std::unique_ptr<Binding> pictureBox(FormWindow&, PictureBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QLabel(parent);
    widget->setAutoFillBackground(true);  // opaque, as a frame
    b->widget = b->inner = widget;
    routeMouse(widget, c, true);
    auto shown = std::make_shared<std::string>();
    b->sync = [widget, &c, shown] {
        setFrameIfChanged(widget, c.BorderStyle());
        if (*shown != c.Picture()) {
            *shown = c.Picture();
            widget->setPixmap(c.Picture().empty() ? QPixmap() : QPixmap(q(c.Picture())));
        }
    };
    return b;
}

std::unique_ptr<Binding> comboBox(FormWindow& w, ComboBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new DropDownCombo(parent, c);
    const bool editable = c.Style() != ComboBox::vbComboDropdownList;
    widget->setEditable(editable);
    widget->setInsertPolicy(QComboBox::NoInsert);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QComboBox::activated, widget, [&w, &c](int index) {
        if (!w.syncing()) FormWindow::act([&] { c.userSelect(index); });
    });
    if (editable) {
        QObject::connect(
            widget->lineEdit(), &QLineEdit::textEdited, widget,
            [&c](const QString& text) { FormWindow::act([&] { c.Text(text.toStdString()); }); });
    }
    b->sync = [widget, &c, editable] {
        std::vector<std::string> items;
        for (int i = 0; i < c.ListCount(); ++i) items.push_back(c.List(i));
        syncComboItems(*widget, itemTexts(items));
        if (widget->currentIndex() != c.ListIndex()) widget->setCurrentIndex(c.ListIndex());
        if (editable && widget->lineEdit()->text().toStdString() != c.Text())
            widget->lineEdit()->setText(q(c.Text()));
        if (editable && widget->lineEdit()->isReadOnly() != c.Locked())
            widget->lineEdit()->setReadOnly(c.Locked());
    };
    return b;
}

std::unique_ptr<Binding> listBox(FormWindow& w, ListBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QListWidget(parent);
    b->widget = b->focus = widget;
    widget->setSelectionMode(c.MultiSelect() == 1   ? QAbstractItemView::MultiSelection
                             : c.MultiSelect() == 2 ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
    QObject::connect(widget, &QListWidget::itemClicked, widget,
                     [&w, widget, &c](QListWidgetItem* item) {
                         if (w.syncing()) return;
                         const int row = widget->row(item);
                         if (c.MultiSelect() == 0 && c.ListIndex() == row) return;
                         FormWindow::act([&] { c.userSelect(row); });
                     });
    QObject::connect(widget, &QListWidget::currentRowChanged, widget, [&w, &c](int row) {
        if (w.syncing() || row < 0 || c.MultiSelect() != 0 || c.ListIndex() == row) return;
        FormWindow::act([&] { c.userSelect(row); });
    });
    QObject::connect(widget, &QListWidget::itemChanged, widget,
                     [&w, widget, &c](QListWidgetItem* item) {
                         if (w.syncing() || c.Style() != 1) return;
                         const int row = widget->row(item);
                         const bool ticked = item->checkState() == Qt::Checked;
                         if (ticked == c.Selected(row)) return;
                         FormWindow::act([&] { c.userCheck(row, ticked); });
                     });
    b->sync = [widget, &c] {
        resizeRows(*widget, c.ListCount());
        for (int i = 0; i < widget->count(); ++i) {
            QListWidgetItem* item = widget->item(i);
            setTextIfChanged(item, q(c.List(i)));
            if (c.Style() == 1) {
                if (!(item->flags() & Qt::ItemIsUserCheckable))
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                const Qt::CheckState tick = c.Selected(i) ? Qt::Checked : Qt::Unchecked;
                if (item->data(Qt::CheckStateRole).isNull() || item->checkState() != tick)
                    item->setCheckState(tick);
            } else if (item->isSelected() != c.Selected(i)) {
                item->setSelected(c.Selected(i));
            }
        }
        if (widget->currentRow() != c.ListIndex())
            widget->setCurrentRow(c.ListIndex(), QItemSelectionModel::NoUpdate);
    };
    return b;
}

std::unique_ptr<Binding> progressBar(FormWindow&, ProgressBar& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QProgressBar(parent);
    widget->setRange(0, 1000);
    widget->setTextVisible(false);
    b->widget = widget;
    b->sync = [widget, &c] {
        const double span = c.Max() - c.Min();
        const double part = span > 0 ? (c.Value() - c.Min()) / span : 0;
        const int value = static_cast<int>(std::clamp(part, 0.0, 1.0) * 1000 + 0.5);
        if (widget->value() != value) widget->setValue(value);
    };
    return b;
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
            QString f = q(c.CustomFormat());
            f.replace("mmmm", "MMMM").replace("mmm", "MMM").replace("mm", "MM");
            return f.isEmpty() ? QString("dd/MM/yyyy") : f;
        }
        default:
            return "dd/MM/yyyy";
    }
}

std::unique_ptr<Binding> dtPicker(FormWindow& w, DTPicker& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* tick = new QCheckBox(box);
    auto* date = new QDateEdit(box);
    date->setCalendarPopup(true);
    row->addWidget(tick);
    row->addWidget(date, 1);
    b->widget = box;
    b->focus = date;
    QObject::connect(date, &QDateEdit::dateChanged, date, [&w, &c](const QDate& d) {
        if (w.syncing() || vbDateOf(d).serial == c.date().serial) return;
        FormWindow::act([&] { c.userPick(vbDateOf(d)); });
    });
    QObject::connect(tick, &QCheckBox::clicked, tick, [&w, &c](bool ticked) {
        if (!w.syncing()) FormWindow::act([&] { c.userTick(ticked); });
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

std::unique_ptr<Binding> maskEdBox(FormWindow& w, MaskEdBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* edit = new QLineEdit(parent);
    b->widget = b->focus = edit;
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [&w, &c](int, int now) {
        if (!w.syncing()) c.SelStart(now);
    });
    b->sync = [edit, &c] {
        if (edit->text().toStdString() != c.Text()) edit->setText(q(c.Text()));
        if (edit->isReadOnly() != c.Locked()) edit->setReadOnly(c.Locked());
        if (edit->cursorPosition() != c.SelStart()) edit->setCursorPosition(c.SelStart());
    };
    return b;
}

std::unique_ptr<Binding> richTextBox(FormWindow& w, RichTextBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* edit = new QTextEdit(parent);
    edit->setAcceptRichText(false);
    b->widget = b->focus = edit;
    QObject::connect(edit, &QTextEdit::textChanged, edit, [&w, edit, &c] {
        if (w.syncing()) return;
        FormWindow::act([&] { c.Text(edit->toPlainText().toStdString()); });
    });
    b->sync = [edit, &c] {
        // The document's text, its paragraphs ended by line feeds.
        QString text = q(c.Text());
        text.replace("\r\n", "\n");
        if (edit->toPlainText() != text) edit->setPlainText(text);
        if (edit->isReadOnly() != c.Locked()) edit->setReadOnly(c.Locked());
    };
    return b;
}

// List views: the report view, one row per item, the sub-items in the columns.
std::unique_ptr<Binding> listView(FormWindow& w, ListView& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QTreeWidget(parent);
    widget->setRootIsDecorated(false);
    widget->setUniformRowHeights(true);
    b->widget = b->focus = widget;
    auto itemOf = [&c](QTreeWidgetItem* row) -> ListItem* {
        const int index = row ? row->data(0, Qt::UserRole).toInt() : 0;
        return index >= 1 && index <= c.count() ? &c.item(index) : nullptr;
    };
    QObject::connect(widget, &QTreeWidget::itemClicked, widget,
                     [&w, &c, itemOf](QTreeWidgetItem* row, int) {
                         if (w.syncing()) return;
                         if (ListItem* item = itemOf(row))
                             FormWindow::act([&] { c.userSelect(*item); });
                     });
    QObject::connect(widget, &QTreeWidget::itemDoubleClicked, widget,
                     [&w, &c, itemOf](QTreeWidgetItem* row, int) {
                         if (w.syncing()) return;
                         if (ListItem* item = itemOf(row))
                             FormWindow::act([&] { c.userDblClick(*item); });
                     });
    QObject::connect(widget, &QTreeWidget::itemChanged, widget,
                     [&w, &c, itemOf](QTreeWidgetItem* row, int) {
                         if (w.syncing() || !c.Checkboxes()) return;
                         ListItem* item = itemOf(row);
                         const bool ticked = row->checkState(0) == Qt::Checked;
                         if (item && item->Checked() != ticked)
                             FormWindow::act([&] { c.userCheck(*item, ticked); });
                     });
    QObject::connect(widget->header(), &QHeaderView::sectionClicked, widget, [&w, &c](int section) {
        if (!w.syncing()) FormWindow::act([&] { c.userColumnClick(section + 1); });
    });
    widget->header()->setSectionsClickable(true);
    b->sync = [widget, &c] {
        QStringList headers;
        for (int i = 1; i <= c.columnCount(); ++i) headers << q(c.column(i).text);
        if (headers.isEmpty()) headers << QString();
        QStringList shownHeaders;
        for (int i = 0; i < widget->columnCount(); ++i)
            shownHeaders << widget->headerItem()->text(i);
        if (shownHeaders != headers) {
            widget->setColumnCount(static_cast<int>(headers.size()));
            widget->setHeaderLabels(headers);
        }
        for (int i = 1; i <= c.columnCount(); ++i) {
            const int px = twipsToPixels(c.column(i).width, widget->logicalDpiX());
            if (widget->columnWidth(i - 1) != px) widget->setColumnWidth(i - 1, px);
        }
        const auto mode = c.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection;
        if (widget->selectionMode() != mode) widget->setSelectionMode(mode);
        // Rows in place: each keeps its item and takes the model's texts and tick.
        resizeRows(*widget, nullptr, c.count());
        const int columns = std::max(1, c.columnCount());
        for (int i = 1; i <= c.count(); ++i) {
            QTreeWidgetItem* row = widget->topLevelItem(i - 1);
            ListItem& item = c.item(i);
            if (row->data(0, Qt::UserRole).toInt() != i) row->setData(0, Qt::UserRole, i);
            for (int s = 0; s < columns; ++s) {
                const QString text = q(s == 0 ? item.Text() : item.SubItems(s));
                if (row->text(s) != text) row->setText(s, text);
                const auto align = QVariant::fromValue(
                    (s == 0 ? Qt::AlignLeft : qtAlignment(c.column(s + 1).alignment)) |
                    Qt::AlignVCenter);
                if (row->data(s, Qt::TextAlignmentRole) != align)
                    row->setData(s, Qt::TextAlignmentRole, align);
                if (row->font(s).bold() != item.Bold()) {
                    QFont f = row->font(s);
                    f.setBold(item.Bold());
                    row->setFont(s, f);
                }
            }
            if (!c.Checkboxes()) {
                if (!row->data(0, Qt::CheckStateRole).isNull())
                    row->setData(0, Qt::CheckStateRole, QVariant());
            } else {
                const Qt::CheckState tick = item.Checked() ? Qt::Checked : Qt::Unchecked;
                if (row->data(0, Qt::CheckStateRole).isNull() || row->checkState(0) != tick)
                    row->setCheckState(0, tick);
            }
            const bool selected = c.SelectedItem() == &item;
            if (row->isSelected() != selected) row->setSelected(selected);
            if (selected && widget->currentItem() != row)
                widget->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        }
    };
    return b;
}

std::unique_ptr<Binding> treeView(FormWindow& w, TreeView& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QTreeWidget(parent);
    widget->setHeaderHidden(true);
    b->widget = b->focus = widget;
    auto nodeOf = [&c](QTreeWidgetItem* row) -> Node* {
        return row ? c.findKey(row->data(0, Qt::UserRole).toString().toStdString()) : nullptr;
    };
    QObject::connect(widget, &QTreeWidget::itemClicked, widget,
                     [&w, &c, nodeOf](QTreeWidgetItem* row, int) {
                         if (w.syncing()) return;
                         if (Node* n = nodeOf(row)) FormWindow::act([&] { c.userSelect(*n); });
                     });
    QObject::connect(widget, &QTreeWidget::itemDoubleClicked, widget,
                     [&w, &c, nodeOf](QTreeWidgetItem* row, int) {
                         if (w.syncing()) return;
                         if (Node* n = nodeOf(row)) FormWindow::act([&] { c.userDblClick(*n); });
                     });
    QObject::connect(widget, &QTreeWidget::itemChanged, widget,
                     [&w, &c, nodeOf](QTreeWidgetItem* row, int) {
                         if (w.syncing() || !c.Checkboxes()) return;
                         Node* n = nodeOf(row);
                         const bool ticked = row->checkState(0) == Qt::Checked;
                         if (n && n->Checked() != ticked)
                             FormWindow::act([&] { c.userCheck(*n, ticked); });
                     });
    auto expand = [&w, &c, nodeOf](QTreeWidgetItem* row, bool open) {
        if (w.syncing()) return;
        Node* n = nodeOf(row);
        if (n && n->Expanded() != open) FormWindow::act([&] { c.userExpand(*n, open); });
    };
    QObject::connect(widget, &QTreeWidget::itemExpanded, widget,
                     [expand](QTreeWidgetItem* r) { expand(r, true); });
    QObject::connect(widget, &QTreeWidget::itemCollapsed, widget,
                     [expand](QTreeWidgetItem* r) { expand(r, false); });
    // Rows in place, level by level: the row at each place takes the node at
    // that place (its text, key, tick, expansion, selection and weight).
    b->sync = [widget, &c] {
        std::function<void(QTreeWidgetItem*, const std::vector<Node*>&)> rows =
            [&](QTreeWidgetItem* parentRow, const std::vector<Node*>& nodes) {
                resizeRows(*widget, parentRow, static_cast<int>(nodes.size()));
                for (std::size_t i = 0; i < nodes.size(); ++i) {
                    QTreeWidgetItem* row = parentRow ? parentRow->child(static_cast<int>(i))
                                                     : widget->topLevelItem(static_cast<int>(i));
                    Node* n = nodes[i];
                    if (row->text(0) != q(n->Text())) row->setText(0, q(n->Text()));
                    if (row->data(0, Qt::UserRole).toString() != q(n->Key()))
                        row->setData(0, Qt::UserRole, q(n->Key()));
                    if (c.Checkboxes()) {
                        const Qt::CheckState tick = n->Checked() ? Qt::Checked : Qt::Unchecked;
                        if (row->data(0, Qt::CheckStateRole).isNull() || row->checkState(0) != tick)
                            row->setCheckState(0, tick);
                    }
                    rows(row, n->children());
                    if (row->isExpanded() != n->Expanded()) row->setExpanded(n->Expanded());
                    if (row->isSelected() != (c.SelectedItem() == n))
                        row->setSelected(c.SelectedItem() == n);
                    QFont f = row->font(0);
                    if (f.bold() != n->Bold()) {
                        f.setBold(n->Bold());
                        row->setFont(0, f);
                    }
                }
            };
        rows(nullptr, c.roots());
    };
    return b;
}

}  // namespace

std::unique_ptr<Binding> makeBinding(FormWindow& w, Control& control, QWidget* parent) {
    std::unique_ptr<Binding> b;
    if (auto* c = dynamic_cast<Label*>(&control))
        b = label(w, *c, parent);
    else if (auto* c = dynamic_cast<ComboBox*>(&control))
        b = comboBox(w, *c, parent);
    else if (auto* c = dynamic_cast<TextBox*>(&control))
        b = textBox(w, *c, parent);
    else if (auto* c = dynamic_cast<CommandButton*>(&control))
        b = button(w, *c, parent);
    else if (auto* c = dynamic_cast<CheckBox*>(&control))
        b = checkBox(w, *c, parent);
    else if (auto* c = dynamic_cast<OptionButton*>(&control))
        b = optionButton(w, *c, parent);
    else if (auto* c = dynamic_cast<Frame*>(&control))
        b = frame(w, *c, parent);
    else if (auto* c = dynamic_cast<PictureBox*>(&control))
        b = pictureBox(w, *c, parent);
    else if (auto* c = dynamic_cast<ListBox*>(&control))
        b = listBox(w, *c, parent);
    else if (auto* c = dynamic_cast<ProgressBar*>(&control))
        b = progressBar(w, *c, parent);
    else if (auto* c = dynamic_cast<DTPicker*>(&control))
        b = dtPicker(w, *c, parent);
    else if (auto* c = dynamic_cast<MaskEdBox*>(&control))
        b = maskEdBox(w, *c, parent);
    else if (auto* c = dynamic_cast<RichTextBox*>(&control))
        b = richTextBox(w, *c, parent);
    else if (auto* c = dynamic_cast<ListView*>(&control))
        b = listView(w, *c, parent);
    else if (auto* c = dynamic_cast<TreeView*>(&control))
        b = treeView(w, *c, parent);
    else if (auto* c = dynamic_cast<FormsComboBox*>(&control))
        b = formsComboBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<FormsListBox*>(&control))
        b = formsListBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<FlexGrid*>(&control))
        b = flexGridBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<EmployeeGrid*>(&control))
        b = employeeListBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<Menu*>(&control))
        b = menuBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<grid::Spread*>(&control))
        b = gridBinding(w, *c, parent);
    else if (auto* c = dynamic_cast<report::ReportViewer*>(&control))
        b = reportBinding(w, *c, parent);
    else if (dynamic_cast<Timer*>(&control))
        b = std::make_unique<Binding>();  // no widget: a QTimer
    else {
        // A kind this frontend does not draw yet: its name in a frame keeps its place visible.
        b = std::make_unique<Binding>();
        auto* widget = new QLabel(QString::fromStdString(control.typeName()), parent);
        widget->setFrameStyle(QFrame::Box);
        widget->setProperty("unknownKind", true);
        b->widget = widget;
    }
    b->control = &control;
    if (b->widget && !b->widget->property("mouseRouted").toBool())
        routeMouse(b->widget, control, false);
    return b;
}

}  // namespace tds::ui::qt
