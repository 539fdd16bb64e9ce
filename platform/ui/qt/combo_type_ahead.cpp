// Typing in a drop-down list chooses the entry that begins with what was typed.
#include "platform/ui/qt/combo_type_ahead.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>

namespace tds::ui::qt {

namespace {

// Keys further apart than this start a new search.
constexpr qint64 kTypingPauseMs = 1000;

class TypeToChoose : public QObject {
  public:
    explicit TypeToChoose(QComboBox& box) : QObject(&box), box_(box) {
        box_.installEventFilter(this);
        // After the list's own filter, so that it sees the keys first.
        box_.view()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The list dropped down on a box with nothing chosen marks no entry
        // (the list would mark its first as it takes the focus): the first
        // Down marks the first entry.
        if (event->type() == QEvent::FocusIn && watched == box_.view() && box_.currentIndex() < 0)
            box_.view()->setCurrentIndex(QModelIndex());
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            typed_.clear();
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter closes the list dropped down whatever is marked there (Qt's
        // list stays open while nothing is): with nothing marked the choice
        // stays as it was.
        if (watched == box_.view() && isEnter(*key) && !box_.view()->currentIndex().isValid()) {
            typed_.clear();
            box_.hidePopup();
            return true;
        }
        const QString text = key->text();
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
            text.isEmpty() || !text.at(0).isPrint()) {
            // Another key (an arrow, Tab, Enter, an access key) ends the
            // search; Shift pressed for a capital does not.
            const bool modifierAlone =
                (key->key() >= Qt::Key_Shift && key->key() <= Qt::Key_ScrollLock) ||
                key->key() == Qt::Key_AltGr;
            if (!modifierAlone) typed_.clear();
            return false;
        }
        const bool inList = watched == box_.view();
        const bool searching = !typed_.isEmpty() && sinceLastKey_.isValid() &&
                               sinceLastKey_.elapsed() <= kTypingPauseMs;
        if (text == " " && !searching && !inList) return false;  // drops the list down
        typed_ = searching ? typed_ + text : text;
        sinceLastKey_.start();
        const int found = firstBeginningWith(typed_);
        if (found < 0) return true;
        if (inList) {
            box_.view()->setCurrentIndex(box_.model()->index(found, box_.modelColumn()));
        } else if (found != box_.currentIndex()) {
            box_.setCurrentIndex(found);
            Q_EMIT box_.activated(found);
        }
        return true;
    }

  private:
    static bool isEnter(const QKeyEvent& key) {
        return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
               !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
    // The first entry whose caption begins with `typed` (an empty caption
    // never does), -1 for none.
    int firstBeginningWith(const QString& typed) const {
        for (int i = 0; i < box_.count(); ++i)
            if (box_.itemText(i).startsWith(typed, Qt::CaseInsensitive)) return i;
        return -1;
    }

    QComboBox& box_;
    QString typed_;
    QElapsedTimer sinceLastKey_;
};

}  // namespace

void typeToChoose(QComboBox& box) {
    new TypeToChoose(box);  // lives as long as the box
}

}  // namespace tds::ui::qt
