// Another program on the desktop, for the frontend's tests: it copies a text
// as a spreadsheet program does, or reads what is on the clipboard, through
// the display's own clipboard and nothing of the component.
//
//     tds_clipboard_helper own <text>   puts <text> on the clipboard, says
//                                       "ready" and keeps it there until
//                                       another program copies something
//     tds_clipboard_helper print        prints the clipboard's text
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool own = argc == 3 && std::strcmp(argv[1], "own") == 0;
    const bool print = argc == 2 && std::strcmp(argv[1], "print") == 0;
    if (!own && !print) {
        std::fprintf(stderr, "usage: tds_clipboard_helper own <text> | print\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (print) {
        const QMimeData* data = clipboard->mimeData();
        if (data && data->hasText()) std::fputs(data->text().toUtf8().constData(), stdout);
        return 0;
    }
    clipboard->setText(QString::fromUtf8(argv[2]));
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    // Said once the event loop runs: the display has had the claim by then.
    QTimer::singleShot(0, &app, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
