// The test kit's hand on the dialogs in front: message boxes, input boxes,
// the print dialog and file dialogs, read back and answered.
#include "platform/ui/qt/qt_testkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

// Reads the box in front without touching it. Nothing modal, a modal dialog of another kind and a
// box not yet visible all give nullopt, so a caller can ask again until one shows.
std::optional<MessageBoxView> messageBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return std::nullopt;
    MessageBoxView v;
    v.title = box->windowTitle().toStdString();
    // The text as a person reads it: without the invisible breaks a word
    // too wide for the box was given.
    v.text = box->text().remove(QChar(0x200B)).toStdString();
    switch (box->icon()) {
        case QMessageBox::Critical:
            v.icon = "critical";
            break;
        case QMessageBox::Question:
            v.icon = "question";
            break;
        case QMessageBox::Warning:
            v.icon = "warning";
            break;
        case QMessageBox::Information:
            v.icon = "information";
            break;
        // A box without an icon leaves v.icon as MessageBoxView starts it.
        default:
            break;
    }
    // Buttons left to right as they are drawn.
    auto buttons = box->buttons();
    // The list from the box is not ordered by position, so x decides: buttons at 90 and 10 come
    // out as 10, 90.
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    // The captions keep any & that marks a shortcut letter; dialogButtons passes them through
    // shownCaption instead.
    for (QAbstractButton* b : buttons) v.buttons.push_back(b->text().toStdString());
    if (box->defaultButton()) v.defaultButton = box->defaultButton()->text().toStdString();
    return v;
}

// An empty string means either no modal dialog or one without an object name.
std::string frontDialog() {
    QWidget* w = QApplication::activeModalWidget();
    return w ? w->objectName().toStdString() : std::string();
}

// Both captions go through shownCaption before they are compared, and the first visible match is
// clicked. True says the click was sent, not that the dialog closed.
bool clickDialogButton(const std::string& caption) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return false;
    const QString wanted = QString::fromStdString(shownCaption(caption));
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (QString::fromStdString(shownCaption(b->text().toStdString())) == wanted &&
            b->isVisible()) {
            // The click may close and destroy the dialog, so neither it nor the button is touched
            // afterwards.
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return true;
        }
    }
    return false;
}

// Works through the dialog in order: printer, file name, options, Print. A false return partway
// leaves the dialog open with the earlier steps already made.
bool printToFile(const std::string& path, bool reverse) {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    auto buttonWithText = [dialog](const QString& text) -> QAbstractButton* {
        // Compares without the shortcut mark, so "&Print" matches "Print". Hidden buttons are
        // passed over, which is why the options must be unfolded before "Reverse" is looked for.
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove('&') == text) return b;
        return nullptr;
    };
    QComboBox* printers = nullptr;
    // The printer list is known by the entry it holds, not by its object name.
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->findText("Print to File (PDF)") >= 0) printers = box;
    if (!printers) return false;
    printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
    QLineEdit* name = dialog->findChild<QLineEdit*>("filename");
    if (!name) return false;
    // With the old name selected, the first key typed replaces it; otherwise the path would be
    // mixed into it.
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(path));
    if (reverse) {
        // Options already unfolded have no button with this caption, and the search for "Reverse"
        // simply goes on.
        if (QAbstractButton* more = buttonWithText("Options >>"))
            QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        QAbstractButton* box = buttonWithText("Reverse");
        if (!box) return false;
        // A click toggles, so a ticked box is left alone. The state is read again, so that a click
        // without effect fails here instead of printing in the usual order.
        if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        if (!box->isChecked()) return false;
    }
    QAbstractButton* print = buttonWithText("Print");
    if (!print) return false;
    QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
    return true;
}

// Sets the value directly, without key events, and leaves the dialog open; clickDialogButton can
// then answer it.
bool setInputText(const std::string& text) {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    dialog->setTextValue(QString::fromStdString(text));
    return true;
}

std::optional<FileDialogView> fileDialog() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return std::nullopt;
    FileDialogView v;
    v.title = dialog->windowTitle().toStdString();
    for (const QString& f : dialog->nameFilters()) v.filters.push_back(f.toStdString());
    v.folder = dialog->directory().absolutePath().toStdString();
    return v;
}

// Replaces whatever name stood in the field and presses Return there. True means the key was sent;
// the dialog may still be open.
bool acceptFileDialog(const std::string& fileName) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) return false;
    name->setText(QString::fromStdString(fileName));
    QTest::keyClick(name, Qt::Key_Return);
    return true;
}

// Picks by keyboard: Home goes to the first entry, then Down moves one entry at a time. The type
// is matched as a prefix, so "Text" finds "Text files (*.txt)". Without a match the list is left
// on a different entry than it may have started on.
bool chooseFileType(const std::string& type) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* types = dialog ? dialog->findChild<QComboBox*>("fileTypeCombo") : nullptr;
    if (!types) return false;
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 0; i < types->count(); ++i) {
        if (types->currentText().startsWith(QString::fromStdString(type))) return true;
        QTest::keyClick(types, Qt::Key_Down);
    }
    return false;
}

// Visible buttons in the order findChildren gives them, which need not be left to right as in
// messageBox.
std::vector<std::string> dialogButtons() {
    std::vector<std::string> captions;
    if (QWidget* dialog = QApplication::activeModalWidget())
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible()) captions.push_back(shownCaption(b->text().toStdString()));
    return captions;
}

// Sees only the application-wide override cursor, null when none is set; a wait cursor set on a
// single widget does not count.
bool busyPointer() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

}  // namespace tds::ui::qt::testkit
