// Text boxes (one line or many), masked edit boxes and rich text boxes.
#include "platform/ui/qt/text_widgets.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <memory>
#include <utility>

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

// A box of several lines keeps its line breaks as CR LF, as the texts stored
// from such boxes hold them; its document on the screen holds a line feed.
QString shownLines(const std::string& text) {
    QString shown = toQString(text);
    shown.replace("\r\n", "\n");
    return shown;
}

std::string storedLines(const QString& shown) {
    QString text = shown;
    text.replace("\n", "\r\n");
    return text.toStdString();
}

// A place in the document as a place in the model's text, and back.
int modelPlace(const QString& shown, int place) {
    return static_cast<int>(storedLines(shown.left(place)).size());
}

int shownPlace(const std::string& text, int place) {
    const auto upTo = static_cast<std::size_t>(std::clamp(place, 0, static_cast<int>(text.size())));
    return static_cast<int>(shownLines(text.substr(0, upTo)).size());
}

// The caret and selection of the document, handed to the model.
template <class Box, class Edit>
void caretToModel(Box& c, const Edit& edit) {
    const QString shown = edit.toPlainText();
    const QTextCursor cursor = edit.textCursor();
    const int start = modelPlace(shown, cursor.selectionStart());
    const int end = modelPlace(shown, cursor.selectionEnd());
    c.SelStart(start);
    c.SelLength(end - start);
}

// A box of several lines (a text box or a rich text box) on a plain text
// document. The model keeps the text and the caret: what a person types
// reaches it with the caret after it, the caret he moves follows, and Enter,
// which the window hands to the model, comes back as a new line at the
// caret with the caret after it.
template <class Edit, class Box>
void bindMultiLineBox(Binding& b, WidgetHost& w, Edit* edit, Box& c) {
    // Tab goes on to the next control, as from any other box; it types no tab.
    edit->setTabChangesFocus(true);
    QObject::connect(edit, &Edit::textChanged, edit, [&w, edit, &c] {
        if (w.syncing()) return;
        if constexpr (requires { c.MaxLength(); }) {
            // No more than MaxLength characters as the box stores them, each
            // line break a CR LF of two: what was typed or pasted past it is
            // dropped, as a one-line box drops it (removing it changes the
            // text again, and that change reaches the model).
            const QString shown = edit->toPlainText();
            const int over =
                static_cast<int>(shown.size() + shown.count(QChar('\n'))) - c.MaxLength();
            if (c.MaxLength() > 0 && over > 0) {
                QTextCursor cursor = edit->textCursor();
                const int end = cursor.position();
                int start = end, dropped = 0;
                while (start > 0 && dropped < over)
                    dropped += shown[--start] == QChar('\n') ? 2 : 1;
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                return;
            }
        }
        const std::string text = storedLines(edit->toPlainText());
        dispatchUserAction([&] {
            c.Text(text);  // a person's edit: Change fires
            caretToModel(c, *edit);
        });
    });
    auto caretMoved = [&w, edit, &c] {
        if (!w.syncing()) caretToModel(c, *edit);
    };
    QObject::connect(edit, &Edit::cursorPositionChanged, edit, caretMoved);
    QObject::connect(edit, &Edit::selectionChanged, edit, caretMoved);
    auto shown = std::make_shared<std::pair<int, int>>(-1, -1);
    b.sync = [edit, &c, shown] {
        const QString text = shownLines(c.Text());
        const bool replaced = edit->toPlainText() != text;
        if (replaced) edit->setPlainText(text);
        if (edit->isReadOnly() != c.Locked()) edit->setReadOnly(c.Locked());
        // The caret the model set (in code, or after a key it took); a new
        // document would otherwise leave it at the start.
        if (!replaced && shown->first == c.SelStart() && shown->second == c.SelLength()) return;
        *shown = {c.SelStart(), c.SelLength()};
        const int start = shownPlace(c.Text(), c.SelStart());
        const int end = shownPlace(c.Text(), c.SelStart() + c.SelLength());
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(start);
        if (end > start) cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    };
}

}  // namespace

std::unique_ptr<Binding> textBoxBinding(WidgetHost& w, TextBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    if (c.MultiLine()) {
        auto* edit = new QPlainTextEdit(parent);
        b->widget = b->focus = edit;
        bindMultiLineBox(*b, w, edit, c);
        return b;
    }
    auto* edit = new QLineEdit(parent);
    b->widget = b->focus = edit;
    edit->installEventFilter(new SelectionOnFocusClick(edit, c));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &c](const QString& text) {
        const int caret = edit->cursorPosition();
        dispatchUserAction([&] {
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
        if (edit->text().toStdString() != c.Text()) edit->setText(toQString(c.Text()));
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
    // The caret and the selection a person makes (Tab in selects the whole
    // entry, as does Ctrl+A) reach the model, which types over them. While
    // the entry shows a text the model does not hold yet (the edit below on
    // its way), the caret the model has is the one that edit started from.
    auto caretMoved = [&w, edit, &c] {
        if (w.syncing() || edit->text().toStdString() != c.Text()) return;
        const bool selected = edit->hasSelectedText();
        c.SelStart(selected ? edit->selectionStart() : edit->cursorPosition());
        c.SelLength(selected ? static_cast<int>(edit->selectedText().size()) : 0);
    };
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, caretMoved);
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, caretMoved);
    // Typing reaches the model key by key (the window's keys); what the
    // entry changes by itself (a paste with Ctrl+V or Shift+Insert or from
    // its menu, a cut) put a text where the selection was: that text is
    // pasted into the model, through the mask's rule. Any other change (an
    // undo) is no input the mask could take, and the entry goes back to what
    // the model holds.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&c](const QString& now) {
        const QString before = toQString(c.Text());
        const int start = std::clamp(c.SelStart(), 0, static_cast<int>(before.size()));
        const int end = std::clamp(start + c.SelLength(), start, static_cast<int>(before.size()));
        const int put =
            static_cast<int>(now.size()) - (static_cast<int>(before.size()) - (end - start));
        if (put >= 0 && now.left(start) == before.left(start) &&
            now.mid(start + put) == before.mid(end)) {
            const std::string pasted = now.mid(start, put).toStdString();
            dispatchUserAction(c, [&] { c.paste(pasted); });
        } else {
            syncAll();
        }
    });
    b->sync = [edit, &c] {
        if (edit->text().toStdString() != c.Text()) edit->setText(toQString(c.Text()));
        if (edit->isReadOnly() != c.Locked()) edit->setReadOnly(c.Locked());
        if (c.SelLength() > 0) {
            if (edit->selectionStart() != c.SelStart() ||
                edit->selectedText().size() != c.SelLength())
                edit->setSelection(c.SelStart(), c.SelLength());
        } else if (edit->hasSelectedText() || edit->cursorPosition() != c.SelStart()) {
            edit->setCursorPosition(c.SelStart());
        }
    };
    return b;
}

std::unique_ptr<Binding> richTextBoxBinding(WidgetHost& w, RichTextBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* edit = new QTextEdit(parent);
    edit->setAcceptRichText(false);
    b->widget = b->focus = edit;
    bindMultiLineBox(*b, w, edit, c);
    return b;
}

}  // namespace tds::ui::qt
