// The report viewer drawn by Qt: the current page as the report engine renders
// it, the toolbar's page navigation and zoom, and printing through Qt's print
// dialog.
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/report_widget.h"

namespace tds::ui::qt {

namespace {

using report::ReportViewer;

// A page of the report as an image at `dpi`; null when it cannot be drawn.
QImage renderPage(report::Report& r, long page, double dpi) {
    QTemporaryFile file(QDir::tempPath() + "/kestrum-page-XXXXXX.png");
    if (!file.open()) return {};
    file.close();
    try {
        r.RenderPng(page, file.fileName().toStdString(), dpi);
    } catch (const std::exception&) {
        return {};
    }
    return QImage(file.fileName());
}

// What the shown page depends on: when none of it changed, the page is not drawn again.
using PageKey =
    std::tuple<const report::Report*, long, long, int, long, long, long, long, std::string>;

PageKey keyOf(const ReportViewer& v, int zoom) {
    report::Report* r = v.ReportSource();
    if (!r) return {};
    return {r,
            v.CurrentPageNumber(),
            v.PageCount(),
            zoom,
            r->TopMargin(),
            r->LeftMargin(),
            r->BottomMargin(),
            r->RightMargin(),
            r->PrinterName()};
}

// Prints the pages the person chooses, each drawn at the printer's resolution.
void printReport(QWidget* owner, ReportViewer& viewer) {
    report::Report* r = viewer.ReportSource();
    if (!r || viewer.PageCount() < 1) return;
    QPrinter printer(QPrinter::HighResolution);
    if (!r->PrinterName().empty()) printer.setPrinterName(QString::fromStdString(r->PrinterName()));
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName("PrintDialog");
    dialog.setMinMax(1, static_cast<int>(viewer.PageCount()));
    if (dialog.exec() != QDialog::Accepted) return;
    long first = 1, last = viewer.PageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = viewer.CurrentPageNumber();
    }
    QPainter painter;
    if (!painter.begin(&printer)) return;
    const QRect area = painter.viewport();
    for (long page = first; page <= last; ++page) {
        if (page > first) printer.newPage();
        QImage image = renderPage(*r, page, std::min(300, printer.resolution()));
        if (image.isNull()) continue;
        QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), size), image);
    }
    painter.end();
}

}  // namespace

std::unique_ptr<Binding> reportBinding(FormWindow&, ReportViewer& viewer, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* toolbar = new QWidget(box);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(4, 2, 4, 2);
    auto tool = [toolbar, row](const char* name, const char* text, const char* tip) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(tip);
        row->addWidget(button);
        return button;
    };
    QToolButton* first = tool("FirstPage", "|<", "First page");
    QToolButton* previous = tool("PreviousPage", "<", "Previous page");
    auto* status = new QLabel(toolbar);
    status->setObjectName("PageStatus");
    status->setMinimumWidth(110);
    status->setAlignment(Qt::AlignCenter);
    row->addWidget(status);
    QToolButton* next = tool("NextPage", ">", "Next page");
    QToolButton* last = tool("LastPage", ">|", "Last page");
    auto* zoom = new QComboBox(toolbar);
    zoom->setObjectName("Zoom");
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QString("%1%").arg(percent), percent);
    zoom->setCurrentIndex(2);
    row->addWidget(zoom);
    auto* print = new QPushButton("Print...", toolbar);
    print->setObjectName("Print");
    row->addWidget(print);
    row->addStretch(1);
    column->addWidget(toolbar);
    auto* scroll = new QScrollArea(box);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    auto* page = new QLabel(scroll);
    page->setObjectName("Page");
    page->setAlignment(Qt::AlignCenter);
    scroll->setWidget(page);
    scroll->setWidgetResizable(false);
    column->addWidget(scroll, 1);
    b->widget = box;
    b->focus = scroll;

    auto navigate = [&viewer](void (ReportViewer::*step)()) {
        FormWindow::act([&viewer, step] { (viewer.*step)(); });
    };
    QObject::connect(first, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowFirstPage); });
    QObject::connect(previous, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowPreviousPage); });
    QObject::connect(next, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowNextPage); });
    QObject::connect(last, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowLastPage); });
    QObject::connect(zoom, &QComboBox::currentIndexChanged, box, [] { FormWindow::syncAll(); });
    QObject::connect(print, &QPushButton::clicked, box,
                     [box, &viewer] { printReport(box->window(), viewer); });

    auto shown = std::make_shared<PageKey>();
    b->sync = [&viewer, toolbar, status, page, zoom, first, previous, next, last, print, shown] {
        toolbar->setVisible(viewer.DisplayToolbar);
        status->setText(QString::fromStdString(viewer.pageStatus()));
        const long current = viewer.CurrentPageNumber(), count = viewer.PageCount();
        first->setEnabled(current > 1);
        previous->setEnabled(current > 1);
        next->setEnabled(current < count);
        last->setEnabled(current < count);
        print->setEnabled(count > 0);
        const int percent = zoom->currentData().toInt();
        const PageKey key = keyOf(viewer, percent);
        if (key == *shown) return;
        *shown = key;
        report::Report* r = viewer.ReportSource();
        if (!r || count < 1 || current < 1) {
            page->setPixmap({});
            page->setText("No report");
            page->adjustSize();
            return;
        }
        const QImage image = renderPage(*r, current, 96.0 * percent / 100.0);
        page->setPixmap(QPixmap::fromImage(image));
        page->adjustSize();
    };
    return b;
}

}  // namespace tds::ui::qt
