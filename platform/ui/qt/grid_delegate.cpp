// A grid's cells as the table paints them and the editors a person types or
// chooses in.
#include "platform/ui/qt/grid_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <utility>

#include "platform/grid/spread.h"
#include "platform/ui/qt/combo_type_ahead.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/widget_support.h"

namespace tds::ui::qt {

namespace {

using grid::CellFormat;
using grid::ShownSheetAddressed;

// Tab pressed in a cell's open drop-down list takes the entry the list
// highlights, as a Windows list does, and goes on as Tab from the closed box.
class ListTab : public QObject {
  public:
    ListTab(QComboBox& box, std::function<void(const QKeyEvent&)> tab)
        : QObject(&box), box_(box), tab_(std::move(tab)) {
        box_.view()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isTabKey(*static_cast<QKeyEvent*>(event)))
            return false;
        const QModelIndex highlighted = box_.view()->currentIndex();
        if (highlighted.isValid()) box_.setCurrentIndex(highlighted.row());
        box_.hidePopup();
        tab_(*static_cast<QKeyEvent*>(event));
        return true;
    }

  private:
    QComboBox& box_;
    std::function<void(const QKeyEvent&)> tab_;
};

// A cell's drop-down list box. A choice from its dropped list (a click on an
// entry, Enter on the one highlighted) ends the cell's edit there and then,
// as Enter in the closed box does: the choice is the cell's value, and the
// window moves on as after Enter.
class CellList : public QComboBox {
  public:
    CellList(QWidget* parent, std::function<void(QComboBox&)> chosen)
        : QComboBox(parent), chosen_(std::move(chosen)) {
        // `activated` follows the list's closing in the same call when an
        // entry was picked there; arrows and letters in the closed box
        // raise it too, and change the choice only.
        QObject::connect(this, &QComboBox::activated, this, [this] {
            if (listClosing_) chosen_(*this);
        });
    }
    void hidePopup() override {
        listClosing_ = true;
        QComboBox::hidePopup();
        QTimer::singleShot(0, this, [this] { listClosing_ = false; });
    }

  private:
    std::function<void(QComboBox&)> chosen_;
    bool listClosing_ = false;
};

// The colour the table draws its lines between cells in.
QColor gridLineColour(const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return QColor::fromRgba(static_cast<QRgb>(
        style->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
}

}  // namespace

GridDelegate::GridDelegate(QObject* parent, grid::Spread& spread)
    : QStyledItemDelegate(parent), spread_(spread) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // The active cell shows the keyboard's focus in a frozen pane too
    // (the summary's month buttons), as it does in the table.
    QStyleOptionViewItem drawn = option;
    if (table && table->hasFocus() && index == table->currentIndex())
        drawn.state |= QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, drawn, index);
    ShownSheetAddressed shown(spread_);
    const int col = index.column() + 1, row = index.row() + 1;
    const CellFormat& f = spread_.cellFormat(col, row);
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    const QLine sides[4] = {QLine(r.topLeft(), r.bottomLeft()),
                            QLine(r.topRight(), r.bottomRight()), QLine(r.topLeft(), r.topRight()),
                            QLine(r.bottomLeft(), r.bottomRight())};
    for (int side = 0; side < 4; ++side) {
        const grid::Border& b = f.borders[side];
        if (b.style == grid::BorderStyleNone) continue;
        // The thin solid style is the grid's own line between its cells: a
        // row given its lines back once the current row's frame has left it
        // shows as every other row does, not framed in black cell by cell.
        const bool gridLine = b.style == grid::BorderStyleFineSolid;
        QPen pen(gridLine ? gridLineColour(option) : qtColour(b.color));
        pen.setStyle(b.style == grid::BorderStyleDash  ? Qt::DashLine
                     : b.style == grid::BorderStyleDot ? Qt::DotLine
                                                       : Qt::SolidLine);
        pen.setWidth(b.style == grid::BorderStyleSolid ? 2 : 1);
        painter->setPen(pen);
        painter->drawLine(sides[side]);
    }
    if (!f.note.empty()) {
        // A cell with a note carries a red corner.
        const QPoint corner = option.rect.topRight();
        QPolygon mark({corner, corner + QPoint(-6, 0), corner + QPoint(0, 6)});
        painter->setBrush(Qt::red);
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(mark);
    }
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    ShownSheetAddressed shown(spread_);
    const CellFormat& f = spread_.cellFormat(index.column() + 1, index.row() + 1);
    if (f.type != grid::CellTypeComboBox) {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The text stays where the cell draws it (an amount at the right),
            // so that a click puts the caret at the character clicked.
            line->setAlignment(Qt::AlignVCenter |
                               (index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                                Qt::AlignHorizontal_Mask));
            // A number cell takes the characters of a number only, as the grid does.
            if (f.type == grid::CellTypeNumber)
                line->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9.,+-]*"), line));
        }
        return editor;
    }
    auto* combo = new CellList(parent, [this](QComboBox& box) { endListEdit(box); });
    for (const auto& item : f.comboItems) combo->addItem(QString::fromStdString(item));
    typeToChoose(*combo);
    new ListTab(*combo, [this](const QKeyEvent& key) {
        if (onTab) onTab(key);
    });
    return combo;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        ShownSheetAddressed shown(spread_);
        combo->setCurrentIndex(spread_.ComboIndex(index.column() + 1, index.row() + 1));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::endListEdit(QComboBox& box) const {
    auto* self = const_cast<GridDelegate*>(this);
    Q_EMIT self->commitData(&box);
    Q_EMIT self->closeEditor(&box, QAbstractItemDelegate::NoHint);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            // Enter in a list cell's closed box takes the entry it shows, as
            // Enter in its dropped list does; in a cell that takes text it
            // goes on to the grid.
            auto* box = qobject_cast<QComboBox*>(object);
            if (!box) return false;
            endListEdit(*box);
            return true;
        }
        if (isTabKey(key) && onTab) {
            onTab(key);
            return true;
        }
        if (key.key() == Qt::Key_Escape) {
            QStyledItemDelegate::eventFilter(object, event);
            if (spread_.EditMode())
                dispatchUserAction(spread_, [this] { spread_.pressKey(vbKeyEscape); });
            return true;
        }
    }
    // A right-click elsewhere in the grid takes the focus from the editor
    // on its way to the grid's menu; the edit is neither taken nor dropped:
    // the editor gets the keys back, its text as it was, so Enter still
    // takes it and Escape still drops it.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason &&
        QGuiApplication::mouseButtons() == Qt::RightButton) {
        if (QPointer<QWidget> editor = qobject_cast<QWidget*>(object))
            QTimer::singleShot(0, editor, [editor] {
                if (editor && editor->isVisible()) editor->setFocus(Qt::OtherFocusReason);
            });
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int chosen = combo->currentIndex();
        if (chosen >= 0)
            dispatchUserAction(spread_, [&] {
                spread_.chooseComboItem(index.column() + 1, index.row() + 1, chosen);
            });
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace tds::ui::qt
