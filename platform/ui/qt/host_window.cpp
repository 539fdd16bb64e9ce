// The host program's main window: a menu of its actions over a few lines of
// text saying what it works on.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>

#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/vb/vb_error.h"

namespace tds::ui::qt {

namespace {

class HostWindow : public QMainWindow {
  public:
    explicit HostWindow(QEventLoop& loop) : loop_(loop) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        QMainWindow::closeEvent(event);
        loop_.quit();
    }

  private:
    QEventLoop& loop_;
};

// A line that may wrap anywhere a word of it is too long for the window (an
// address typed without blanks): a zero-width break after every so many
// characters of one word.
QString wrappable(const QString& line) {
    constexpr int kLongestWord = 24;
    QString out;
    int run = 0;
    for (const QChar ch : line) {
        out += ch;
        run = ch.isSpace() ? 0 : run + 1;
        if (run == kLongestWord) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

}  // namespace

void runHostWindow(const std::string& title, const std::vector<std::string>& lines,
                   const std::vector<HostMenu>& menus) {
    QEventLoop loop;
    HostWindow window(loop);
    window.setObjectName("HostWindow");
    window.setWindowTitle(QString::fromStdString(title));
    QStringList text;
    for (const auto& line : lines) text << wrappable(QString::fromStdString(line)).toHtmlEscaped();
    auto* body = new QLabel("<p>" + text.join("<br>") + "</p>", &window);
    body->setMargin(16);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The lines wrap at the window's width: a long company name or address
    // never widens the window past the screen.
    body->setWordWrap(true);
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    window.setCentralWidget(body);
    for (const auto& menu : menus) {
        QMenu* m = window.menuBar()->addMenu(QString::fromStdString(menu.caption));
        for (const auto& action : menu.actions) {
            QAction* a = m->addAction(QString::fromStdString(action.caption));
            a->setEnabled(action.enabled);
            auto run = action.run;
            // The window an entry opens runs once the menu has taken the
            // click and closed, not inside the menu's mouse event.
            QObject::connect(a, &QAction::triggered, &window, [run, title, &window] {
                QMetaObject::invokeMethod(
                    &window,
                    [run, title, &window] {
                        // The host reports what failed and carries on.
                        try {
                            if (run) run();
                        } catch (const std::exception& e) {
                            const vb::VbError error = vb::toVbError(e);
                            QMessageBox::critical(&window, QString::fromStdString(title),
                                                  QString::fromStdString(error.description()));
                        }
                        syncAll();
                    },
                    Qt::QueuedConnection);
            });
        }
    }
    QMenu* file = window.menuBar()->addMenu("&Window");
    QObject::connect(file->addAction("E&xit"), &QAction::triggered, &window,
                     [&window] { window.close(); });
    window.statusBar()->showMessage("Choose a window from the menu.");
    window.resize(720, 420);
    // Whatever it shows, the window stays within the screen (1280 x 800 and up).
    if (const QScreen* screen = window.screen())
        window.setMaximumSize(screen->availableGeometry().size());
    window.show();
    loop.exec();
}

}  // namespace tds::ui::qt
