// Text boxes (one line or many), masked edit boxes and rich text boxes.
#include "platform/ui/qt/text_widgets.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

#include "platform/ui/mask_ed_box.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/widget_support.h"
#include "platform/ui/rich_text_box.h"
#include "platform/ui/text_box.h"

namespace tds::ui::qt {

namespace {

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

}  // namespace

std::unique_ptr<Binding> textBoxBinding(WidgetHost& w, TextBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    if (c.MultiLine()) {
        auto* edit = new QPlainTextEdit(parent);
        b->widget = b->focus = edit;
        edit->setTabChangesFocus(true);  // Tab goes on to the next control, as in a one-line box
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&w, edit, &c] {
            if (w.syncing()) return;
            // No more than MaxLength characters: what was typed or pasted
            // past it is dropped, as a one-line box drops it (removing it
            // changes the text again, and that change reaches the model).
            const QString text = edit->toPlainText();
            if (c.MaxLength() > 0 && text.size() > c.MaxLength()) {
                QTextCursor cursor = edit->textCursor();
                const int end = cursor.position();
                cursor.setPosition(
                    std::max(0, end - static_cast<int>(text.size() - c.MaxLength())));
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                return;
            }
            act([&] { c.Text(text.toStdString()); });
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
        act([&] {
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

std::unique_ptr<Binding> maskEdBoxBinding(WidgetHost& w, MaskEdBox& c, QWidget* parent) {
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

std::unique_ptr<Binding> richTextBoxBinding(WidgetHost& w, RichTextBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* edit = new QTextEdit(parent);
    edit->setAcceptRichText(false);
    b->widget = b->focus = edit;
    QObject::connect(edit, &QTextEdit::textChanged, edit, [&w, edit, &c] {
        if (w.syncing()) return;
        act([&] { c.Text(edit->toPlainText().toStdString()); });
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

}  // namespace tds::ui::qt
