// The frontend's driver: modal windows, message and input boxes, file dialogs,
// the printer choice, DoEvents and the mouse pointer, on Qt.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/clipboard.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/alt_keys.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/display_check.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/keyboard_return.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/widget_support.h"
#include "platform/vb/vb_error.h"

namespace tds::ui::qt {

namespace {

// The window a dialog belongs to: the innermost open window.
QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// An invisible break a line may wrap at (a zero-width space).
constexpr QChar kWordBreak(0x200B);

// A message box that, like VB's, cannot be escaped when it has no Cancel
// button (a Yes/No question must be answered).
class VbMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;
    bool escapable = true;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && !escapable) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!escapable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// The largest screen a message box is made for: it fits there whole, its
// buttons in reach, and on any smaller screen it fits that screen.
constexpr int kMessageScreenWidth = 1280, kMessageScreenHeight = 800;
// Room in a message box for all but its text: the frame and title, the
// margins, the buttons and the details area "Show Details..." opens.
constexpr int kMessageChrome = 340;
// The width a message box's text is broken into lines at, at most: a box
// is about half as wide as the screen, its icon beside the text.
constexpr int kMessageTextWidth = 380;

// The height of a text broken into lines at `width`, words kept whole where
// they fit and a word wider than a line broken anywhere.
int wrappedHeight(const QFontMetrics& fm, const QString& text, int width) {
    const QRect byWords = fm.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, text);
    if (byWords.width() <= width) return byWords.height();
    return std::max(
        byWords.height(),
        fm.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWrapAnywhere, text).height());
}

// A word wider than `width`, the widest the box shows whole (a folder path
// deep enough has no blank to break at), would be cut at the box's edge:
// such a word may wrap after each of its folder separators, and where a part
// of it is still wider than that, anywhere, so the whole of it shows on the
// lines below. Narrower words are left as they are.
QString breakableWords(const QString& text, const QFontMetrics& fm, int width) {
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(at, end - at);
        if (fm.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            QString piece;
            for (const QChar c : word) {
                if (!piece.isEmpty() && fm.horizontalAdvance(piece + c) > width) {
                    out += kWordBreak;
                    piece.clear();
                }
                out += c;
                piece += c;
                if (c == '/' || c == '\\') {
                    out += kWordBreak;
                    piece.clear();
                }
            }
        }
        for (at = end; at < text.size() && text[at].isSpace(); ++at) out += text[at];
    }
    return out;
}

// The room the screen the box shows on gives it.
QRect messageScreen(const QMessageBox& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry()
                  : QRect(0, 0, kMessageScreenWidth, kMessageScreenHeight);
}

// The width the box's text is broken into lines at.
int messageTextWidth(const QMessageBox& box) {
    return std::min(kMessageTextWidth, messageScreen(box).width() / 2);
}

// The widest word the box shows whole: the box grows for a wide word up to
// the screen's width less 480 pixels (1,000 at most), less its icon and
// margins; past that the toolkit cuts the word at the box's edge.
int widestWholeWord(const QMessageBox& box) {
    constexpr int kIconAndMargins = 150;
    return std::max(messageTextWidth(box),
                    std::min(messageScreen(box).width() - 480, 1000) - kIconAndMargins);
}

// A message too tall for the screen (the summary of an export with two
// thousand failures) would put its buttons out of reach: the box shows the
// lines that fit and how many more there are, and keeps the whole text
// under "Show Details...", which scrolls. `text` is the message as shown,
// `whole` as it was written.
void fitMessageToScreen(QMessageBox& box, const QString& text, const QString& whole) {
    const int room = std::min(messageScreen(box).height(), kMessageScreenHeight) - kMessageChrome;
    const int width = messageTextWidth(box);
    const QFontMetrics fm(box.font());
    if (wrappedHeight(fm, text, width) <= room) return;
    const QStringList lines = text.split('\n');
    // The first `chars` characters, cut back to the end of a word, then how
    // many lines are not shown in full.
    auto shortened = [&](int chars) {
        QString shown = text.left(chars);
        const bool lineEnds = chars >= text.size() || text[chars] == '\n';
        const int lastBreak = static_cast<int>(shown.lastIndexOf('\n'));
        const int lastBlank = static_cast<int>(shown.lastIndexOf(' '));
        const bool partLine = !lineEnds && lastBlank > lastBreak;
        if (partLine) {
            shown.truncate(lastBlank);
        } else if (!lineEnds) {
            shown.truncate(std::max(lastBreak, 0));
        }
        const int whole = shown.isEmpty() ? 0 : static_cast<int>(shown.count('\n')) + !partLine;
        const int left = static_cast<int>(lines.size()) - whole;
        return shown + (partLine ? QStringLiteral(" \u2026") : QString()) + "\n\n(" +
               QString::number(left) + (left == 1 ? " line" : " lines") +
               " not shown here in full: \"Show Details...\" lists the whole message.)";
    };
    int fits = 0, tooMany = static_cast<int>(text.size());
    while (tooMany - fits > 1) {
        const int middle = fits + (tooMany - fits) / 2;
        (wrappedHeight(fm, shortened(middle), width) <= room ? fits : tooMany) = middle;
    }
    box.setText(shortened(fits));
    box.setDetailedText(whole);
}

const char* buttonText(MsgBoxResult button) {
    switch (button) {
        case vbOK:
            return "OK";
        case vbCancel:
            return "Cancel";
        case vbAbort:
            return "&Abort";
        case vbRetry:
            return "&Retry";
        case vbIgnore:
            return "&Ignore";
        case vbYes:
            return "&Yes";
        case vbNo:
            return "&No";
    }
    return "OK";
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// "Excel Files (*.xls)|*.xls|All Files (*.*)|*.*" as Qt's
// "Excel Files (*.xls);;All Files (*.*)". A pattern without a description
// ("*.xls") is a filter of its own, shown as the pattern.
QString qtFilter(const std::string& filter) {
    QStringList parts = toQString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        if (!name.endsWith("(" + patterns + ")")) name += " (" + patterns + ")";
        out << name;
    }
    if (parts.size() % 2 == 1 && !parts.back().trimmed().isEmpty())
        out << parts.back().split(';', Qt::SkipEmptyParts).join(' ').trimmed();
    return out.join(";;");
}

// Qt's file dialog keeps the folders a person opened, and the files he
// chose, in its own settings file as it closes: they are his alone, as every
// file of the component is (0600, whatever the umask).
void keepDialogSettingsPrivate() {
    const QByteArray path =
        QFile::encodeName(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName());
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::fchmod(fd, info.st_mode & 0700);
    ::close(fd);
}

std::optional<std::string> runFileDialog(bool save, const FileDialogRequest& request) {
    QFileDialog dialog(ownerWindow(), toQString(request.title), toQString(request.initialDir),
                       qtFilter(request.filter));
    dialog.setObjectName("FileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.fileName.empty()) dialog.selectFile(toQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    if (!save) return chosen;
    return nameOfChosenType(
        chosen, request.filter,
        static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1);
}

std::optional<std::string> fileDialog(bool save, const FileDialogRequest& request) {
    const std::optional<std::string> chosen = runFileDialog(save, request);
    keepDialogSettingsPrivate();  // written as the dialog went
    return chosen;
}

// The grids copy to and paste from the desktop's clipboard, shared with
// every other program (a spreadsheet's rows come as tab-separated lines).
void useDesktopClipboard() {
    ClipboardStore desktop;
    desktop.read = []() -> std::optional<std::string> {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText()) return std::nullopt;
        return data->text().toStdString();
    };
    desktop.write = [](std::optional<std::string> text) {
        if (text)
            QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
        else
            QGuiApplication::clipboard()->clear();
    };
    setClipboardStore(std::move(desktop));
}

// The form windows hear of every focus move of the application, once.
void followFocus(QApplication* app) {
    static QApplication* followed = nullptr;
    if (followed == app) return;
    followed = app;
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget* from, QWidget* to) {
        if (!to) return;
        if (auto* window = dynamic_cast<FormWindow*>(to->window())) window->focusMoved(from, to);
    });
}

}  // namespace

bool startApplication() {
    // A person's actions redraw the form windows.
    setRedraw(&FormWindow::redrawAll);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The program's own application (a Qt payroll program): the windows
        // live in it, and follow the focus moves as in one made here.
        followFocus(app);
        installKeyboardReturn();
        installAltNeverTypes();
        useDesktopClipboard();
        return true;
    }
    // The toolkit ends the program on a platform it cannot start.
    if (!displayProblem().empty()) return false;
    static int argc = 1;
    static char name[] = "tds";
    static char* argv[] = {name, nullptr};
    followFocus(new QApplication(argc, argv));  // lives as long as the process
    installKeyboardReturn();
    installAltNeverTypes();
    useDesktopClipboard();
    return true;
}

QtDriver::QtDriver(PumpPacing pacing) : pacing_(std::move(pacing)) {}
QtDriver::~QtDriver() {
    while (overrideCursors_-- > 0) QApplication::restoreOverrideCursor();
}

void QtDriver::drawSkipped() {
    if (!skipped_) return;
    skipped_ = false;
    syncAll();
}

void QtDriver::runModal(Form& form) {
    skipped_ = false;  // the windows below are drawn with the new one
    auto window = std::make_unique<FormWindow>(form, true);
    // Kept above the window it was opened from: the host program's own main
    // window, or the component's window below it.
    if (QWidget* owner = ownerWindow(); owner && owner->windowHandle()) {
        window->winId();
        window->windowHandle()->setTransientParent(owner->windowHandle());
    }
    syncAll();
    if (window->formOpen()) window->exec();
    window.reset();
    // The dialog went away without the form closing it (the application is
    // quitting): the form is unloaded, so ShowModal returns as it promises.
    if (form.Loaded() && form.Visible()) {
        Form::dispatch([&form] {
            if (!form.Unload(vbFormControlMenu)) form.Hide();
        });
    }
    syncAll();
}

bool QtDriver::personAnswersMessages() const {
    // The platforms that draw on no screen of anybody's: scripted runs and
    // tests, whose code closes the windows, but would never answer a box.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

MsgBoxResult QtDriver::msgBox(const std::string& prompt, int style, const std::string& title) {
    // Nobody to answer: the box takes its default button, as without a desktop.
    if (!personAnswersMessages()) return defaultMsgBoxAnswer(style);
    // Every window shows what the model holds before the box comes up over
    // it: a refused entry already put back, not the text that was refused.
    skipped_ = false;
    syncAll();
    VbMessageBox box(ownerWindow());
    box.setObjectName("MsgBox");
    box.setWindowTitle(toQString(title));
    const QString shown =
        breakableWords(toQString(prompt), QFontMetrics(box.font()), widestWholeWord(box));
    box.setText(shown);
    box.setIcon(iconOf(style));
    fitMessageToScreen(box, shown, toQString(prompt));
    const std::vector<MsgBoxResult> answers = msgBoxButtons(style);
    const MsgBoxResult preferred = defaultMsgBoxAnswer(style);
    std::vector<std::pair<QAbstractButton*, MsgBoxResult>> buttons;
    QAbstractButton* escape = nullptr;
    for (MsgBoxResult answer : answers) {
        // One role for every button keeps them in the model's order, left to
        // right, whatever order the desktop's style gives roles.
        QPushButton* b = box.addButton(buttonText(answer), QMessageBox::ActionRole);
        buttons.emplace_back(b, answer);
        if (answer == preferred) box.setDefaultButton(b);
        if (answer == vbCancel) escape = b;
    }
    if (!escape && answers.size() == 1) escape = buttons.front().first;
    box.escapable = escape != nullptr;
    if (escape) box.setEscapeButton(escape);
    box.exec();
    for (const auto& [b, answer] : buttons)
        if (box.clickedButton() == b) return answer;
    return escape ? (answers.size() == 1 ? answers.front() : vbCancel) : preferred;
}

std::optional<std::string> QtDriver::inputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) {
    drawSkipped();
    QInputDialog dialog(ownerWindow());
    dialog.setObjectName("InputBox");
    dialog.setWindowTitle(toQString(title));
    dialog.setLabelText(toQString(prompt));
    dialog.setTextValue(toQString(defaultText));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

std::optional<std::string> QtDriver::openFile(const FileDialogRequest& request) {
    drawSkipped();
    return fileDialog(false, request);
}

std::optional<std::string> QtDriver::saveFile(const FileDialogRequest& request) {
    drawSkipped();
    return fileDialog(true, request);
}

// The printer set-up: which printer the report goes to, chosen with OK and
// kept for the next print; nothing is printed here (the print dialog, with
// its Print button, comes when the person prints).
std::optional<std::string> QtDriver::choosePrinter() {
    drawSkipped();
    QDialog dialog(ownerWindow());
    dialog.setObjectName("PrintSetupDialog");
    dialog.setWindowTitle("Print Setup");
    auto* names = new QComboBox(&dialog);
    names->setObjectName("PrinterName");
    names->setMinimumContentsLength(32);  // a long printer name shows whole
    names->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    names->addItems(QPrinterInfo::availablePrinterNames());
    const QString standard = QPrinterInfo::defaultPrinterName();
    if (!standard.isEmpty()) names->setCurrentText(standard);
    auto* group = new QGroupBox("Printer", &dialog);
    auto* rows = new QFormLayout(group);
    auto* label = new QLabel("&Name:", group);
    label->setBuddy(names);
    rows->addRow(label, names);
    if (names->count() == 0) rows->addRow(new QLabel("No printer is installed.", group));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(names->count() > 0);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(group);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || names->currentIndex() < 0) return std::nullopt;
    return names->currentText().toStdString();
}

bool QtDriver::printText(const std::string& text, const std::string& title) {
    constexpr int kPrinterError = 482;  // VB's "Printer error"
    drawSkipped();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(toQString(title));
    QPrintDialog dialog(&printer, ownerWindow());
    dialog.setObjectName("PrintDialog");
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    const bool toFile = !printer.outputFileName().isEmpty();
    const std::string where = toFile ? "the file " + printer.outputFileName().toStdString()
                                     : "the printer " + printer.printerName().toStdString();
    auto failed = [&where](const std::string& why) {
        return vb::VbError(kPrinterError, "Could not print to " + where + ": " + why);
    };
    // The lines as they stand, in a fixed-width font, page after page.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&printer);
    QFont font("DejaVu Sans Mono");
    font.setPointSizeF(9);
    document.setDefaultFont(font);
    document.setPlainText(toQString(text));
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    document.setPageSize(page.size());
    QPainter painter;
    if (!painter.begin(&printer))
        throw failed(toFile ? "the file cannot be written" : "the printer cannot be reached");
    for (int p = 0; p < document.pageCount(); ++p) {
        if (p > 0 && !printer.newPage()) throw failed("a new page could not be started");
        painter.save();
        painter.translate(0, -p * page.height());
        document.drawContents(&painter, QRectF(0, p * page.height(), page.width(), page.height()));
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw failed("the print job failed");
    return true;
}

std::optional<PrintChoice> QtDriver::choosePrint(const PrintRequest& request) {
    drawSkipped();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(toQString(request.title));
    // The printer chosen before; a path stands for printing to that file.
    if (!request.printer.empty() && request.printer.front() == '/') {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(toQString(request.printer));
    } else if (!request.printer.empty()) {
        printer.setPrinterName(toQString(request.printer));
    }
    QPrintDialog dialog(&printer, ownerWindow());
    dialog.setObjectName("PrintDialog");
    dialog.setMinMax(1, static_cast<int>(std::max(1L, request.pages)));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, request.currentPage > 0);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PrintChoice choice;
    choice.first = 1;
    choice.last = request.pages;
    if (printer.printRange() == QPrinter::PageRange) {
        choice.first = printer.fromPage();
        choice.last = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        choice.first = choice.last = request.currentPage;
    }
    if (printer.outputFileName().isEmpty())
        choice.printer = printer.printerName().toStdString();
    else
        choice.file = printer.outputFileName().toStdString();
    choice.copies = std::max(1, printer.copyCount());
    choice.collate = printer.collateCopies();
    choice.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    switch (printer.duplex()) {
        case QPrinter::DuplexNone:
            choice.sides = PrintChoice::OneSided;
            break;
        case QPrinter::DuplexLongSide:
            choice.sides = PrintChoice::TwoSidedLongEdge;
            break;
        case QPrinter::DuplexShortSide:
            choice.sides = PrintChoice::TwoSidedShortEdge;
            break;
        case QPrinter::DuplexAuto:
            choice.sides = PrintChoice::AsThePrinterIsSet;
            break;
    }
    return choice;
}

void QtDriver::doEvents() {
    // A run that pumps after every employee would otherwise redraw and paint
    // thousands of times a second: the first pump of a run goes through, then
    // one in every interval; the model the others leave is drawn by the next.
    const PumpPacing::Clock::time_point now = pacing_.now();
    const std::uint64_t turn = eventLoopTurns();
    if (lastPump_ && turn == pumpTurn_ && now - *lastPump_ < pacing_.interval) {
        skipped_ = true;
        return;
    }
    lastPump_ = now;
    pumpTurn_ = turn;
    skipped_ = false;
    syncAll();
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void QtDriver::doPendingEvents() {
    lastPump_.reset();  // whatever the pace: this pump goes through
    doEvents();
}

WindowFrame QtDriver::windowFrame() const {
    return windowFrameTwips();
}

void QtDriver::setMousePointer(int pointer) {
    if (pointer == vbHourglass) {
        if (overrideCursors_ == 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++overrideCursors_;
        }
    } else {
        while (overrideCursors_ > 0) {
            QApplication::restoreOverrideCursor();
            --overrideCursors_;
        }
    }
}

}  // namespace tds::ui::qt
