// Combo boxes and list boxes: their items, the choice and the ticks.
#include "platform/ui/qt/list_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProxyStyle>

#include "platform/ui/list_controls.h"
#include "platform/ui/qt/combo_type_ahead.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/view_rows.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

namespace {

// Drops a combo box's list down below the box. Some styles lay the list over
// the box instead, its first item (or the one under the pointer) where the
// box's own text stands: a box with nothing chosen then looks chosen while
// its list is open, and a person who leaves the list without a choice saves
// nothing he saw. Below the box, the box shows what is stored.
class ListBelowTheBox : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QStyle* listBelowTheBox() {
    // One for the application, made from its style and kept with it.
    static QPointer<ListBelowTheBox> style;
    if (!style) {
        style = new ListBelowTheBox;
        style->setParent(qApp);
    }
    return style;
}

// A combo box that tells the model when its list drops down.
class DropDownCombo : public QComboBox {
  public:
    DropDownCombo(QWidget* parent, ComboBox& model) : QComboBox(parent), model_(model) {
        setStyle(listBelowTheBox());
    }
    void showPopup() override {
        dispatchUserAction([this] {
            if (model_.onDropDown) model_.onDropDown();
        });
        QComboBox::showPopup();
    }

  private:
    ComboBox& model_;
};

}  // namespace

std::unique_ptr<Binding> comboBoxBinding(WidgetHost& w, ComboBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new DropDownCombo(parent, c);
    const bool editable = c.Style() != ComboBox::vbComboDropdownList;
    widget->setEditable(editable);
    widget->setInsertPolicy(QComboBox::NoInsert);
    if (!editable) typeToChoose(*widget);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QComboBox::activated, widget, [&w, &c](int index) {
        if (!w.syncing()) dispatchUserAction(c, [&] { c.userSelect(index); });
    });
    if (editable) {
        QObject::connect(
            widget->lineEdit(), &QLineEdit::textEdited, widget,
            [&c](const QString& text) { dispatchUserAction([&] { c.Text(text.toStdString()); }); });
    }
    b->sync = [widget, &c, editable] {
        std::vector<std::string> items;
        for (int i = 0; i < c.ListCount(); ++i) items.push_back(c.List(i));
        syncComboItems(*widget, itemTexts(items));
        if (widget->currentIndex() != c.ListIndex()) widget->setCurrentIndex(c.ListIndex());
        if (editable && widget->lineEdit()->text().toStdString() != c.Text())
            widget->lineEdit()->setText(toQString(c.Text()));
        if (editable && widget->lineEdit()->isReadOnly() != c.Locked())
            widget->lineEdit()->setReadOnly(c.Locked());
    };
    return b;
}

std::unique_ptr<Binding> listBoxBinding(WidgetHost& w, ListBox& c, QWidget* parent) {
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
                         dispatchUserAction(c, [&] { c.userSelect(row); });
                     });
    QObject::connect(widget, &QListWidget::itemDoubleClicked, widget, [&w, &c] {
        if (!w.syncing()) dispatchUserAction(c, [&] { c.dblClick(); });
    });
    QObject::connect(widget, &QListWidget::currentRowChanged, widget, [&w, &c](int row) {
        if (w.syncing() || row < 0 || c.MultiSelect() != 0 || c.ListIndex() == row) return;
        dispatchUserAction(c, [&] { c.userSelect(row); });
    });
    QObject::connect(widget, &QListWidget::itemChanged, widget,
                     [&w, widget, &c](QListWidgetItem* item) {
                         if (w.syncing() || c.Style() != 1) return;
                         const int row = widget->row(item);
                         const bool ticked = item->checkState() == Qt::Checked;
                         if (ticked == c.Selected(row)) return;
                         dispatchUserAction(c, [&] { c.userCheck(row, ticked); });
                     });
    b->sync = [widget, &c] {
        resizeRows(*widget, c.ListCount());
        for (int i = 0; i < widget->count(); ++i) {
            QListWidgetItem* item = widget->item(i);
            setTextIfChanged(item, toQString(c.List(i)));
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

}  // namespace tds::ui::qt
