// The report viewer drawn by Qt: the current page as the report engine renders
// it, the toolbar's page navigation, zoom (by default the page as wide as the
// viewer, so that it grows with the window), and the viewer's own print,
// export, text search and refresh. Print asks in Qt's print dialog; the
// viewer then prints the pages as the engine draws them, the toolbar's Print
// becoming its Cancel while it runs, as Export does while it writes.
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "platform/report/report.h"
#include "platform/report/viewer/viewer.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/report_widget.h"

namespace tds::ui::qt {

namespace {

using report::ReportViewer;

// A page of the report as an image at `dpi`; null, with `why`, when it
// cannot be drawn.
QImage renderPage(report::Report& r, long page, double dpi, QString& why) {
    try {
        const std::string png = r.PngImage(page, dpi);
        QImage image;
        if (image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                               static_cast<int>(png.size()), "PNG"))
            return image;
        why = "its image could not be read";
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
    }
    return {};
}

// What the shown page depends on: when none of it changed, the page is not
// drawn again. The refresh count stands for rows read again.
using PageKey = std::tuple<const report::Report*, long, long, int, long, long, long, long,
                           std::string, int, std::string>;

PageKey keyOf(const ReportViewer& v, int centiDpi) {
    report::Report* r = v.ReportSource();
    if (!r) return {};
    return {r,
            v.CurrentPageNumber(),
            v.PageCount(),
            centiDpi,
            r->TopMargin(),
            r->LeftMargin(),
            r->BottomMargin(),
            r->RightMargin(),
            r->PrinterName(),
            v.refreshCount(),
            v.searchedText()};
}

// Where the text searched last stands on the page drawn at `dpi`: over each
// text item holding it, the part of the line it takes (the whole item where
// its words run onto further lines), in the report's own font.
std::vector<QRect> foundAreas(const ReportViewer& viewer, double dpi) {
    std::vector<QRect> areas;
    const QString searched = QString::fromStdString(viewer.searchedText());
    const double scale = dpi / 1440.0;
    for (const report::PageItem& item : viewer.foundOnCurrentPage()) {
        const QString text = QString::fromStdString(item.text);
        const QRectF box(item.x * scale, item.y * scale, item.w * scale, item.h * scale);
        QFont font("DejaVu Sans");
        font.setPixelSize(std::max(1, static_cast<int>(item.font.size * dpi / 72.0 + 0.5)));
        font.setBold(item.font.bold);
        font.setItalic(item.font.italic);
        const QFontMetricsF metrics(font);
        const int at = text.indexOf(searched, 0, Qt::CaseInsensitive);
        const double whole = metrics.horizontalAdvance(text);
        if (at < 0 || whole > box.width()) {
            areas.push_back(box.toAlignedRect());
            continue;
        }
        double start = box.left();
        if (item.align == report::Align::Right) start = box.right() - whole;
        if (item.align == report::Align::Center) start = box.left() + (box.width() - whole) / 2;
        start += metrics.horizontalAdvance(text.left(at));
        const double width = metrics.horizontalAdvance(text.mid(at, searched.size()));
        areas.push_back(QRectF(start - 1, box.top(), width + 2, box.height()).toAlignedRect());
    }
    return areas;
}

// Marks the found text on the page's image, as a highlighter pen would.
QImage markFound(QImage image, const std::vector<QRect>& areas) {
    if (areas.empty() || image.isNull()) return image;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const QRect& area : areas) painter.fillRect(area, QColor(255, 235, 0));
    return image;
}

// The page status. It asks the toolbar for room for the longest status it
// may show, so that the buttons after it stand still while a print or an
// export counts its pages, and makes do with its text's room in a toolbar
// short of it.
class PageStatus : public QLabel {
  public:
    using QLabel::QLabel;
    void setRoom(int width) {
        if (room_ == width) return;
        room_ = width;
        updateGeometry();
    }
    QSize sizeHint() const override {
        QSize size = QLabel::sizeHint();
        size.setWidth(std::max(size.width(), room_));
        return size;
    }

  private:
    int room_ = 0;
};

// Zoom entries: a percentage, or the page fitted to the viewer.
constexpr int kPageWidth = -1;
constexpr int kWholePage = -2;

// The resolution that draws the page at the zoom chosen in a viewer of
// `area` pixels (the page fitted to the width, or whole, or a percentage).
double zoomDpi(int zoom, const report::Report& r, const QSize& area) {
    const double widthInches = r.PageWidth() / 1440.0, heightInches = r.PageHeight() / 1440.0;
    const double byWidth = widthInches > 0 ? (area.width() - 4) / widthInches : 96;
    const double byHeight = heightInches > 0 ? (area.height() - 4) / heightInches : 96;
    switch (zoom) {
        case kPageWidth:
            return std::max(24.0, byWidth);
        case kWholePage:
            return std::max(24.0, std::min(byWidth, byHeight));
        default:
            return 96.0 * zoom / 100.0;
    }
}

// Runs `then` from the event loop after the watched widget was resized.
class ResizeWatcher : public QObject {
  public:
    ResizeWatcher(QObject* watched, std::function<void()> then)
        : QObject(watched), then_(std::move(then)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { then_(); });
        return false;
    }

  private:
    std::function<void()> then_;
};

// Enter presses the toolbar's button that has the focus, as it presses a
// focused button anywhere in a window (Space too, as Qt's buttons have it).
class EnterPresses : public QObject {
  public:
    explicit EnterPresses(QToolButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
            return false;
        if (!key->isAutoRepeat() && button_->isEnabled()) button_->click();
        return true;
    }

  private:
    QToolButton* button_;
};

// The toolbar's controls, as its clicks and its redraw reach them.
struct Toolbar {
    QWidget* bar;
    QToolButton *first, *previous;
    PageStatus* status;
    QToolButton *next, *last;
    QComboBox* zoom;
    QToolButton *print, *exporter, *refresh;
    QLineEdit* searchText;
    QToolButton* search;
};

// The zoom entries, the page fitted to the width first.
QComboBox* makeZoom(QWidget* toolbar) {
    auto* zoom = new QComboBox(toolbar);
    zoom->setObjectName("Zoom");
    zoom->addItem("Page Width", kPageWidth);
    zoom->addItem("Whole Page", kWholePage);
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QString("%1%").arg(percent), percent);
    zoom->setCurrentIndex(0);
    return zoom;
}

// Print and Export read Cancel while they run, in a button as wide as
// before: nothing moves under the pointer of a person about to cancel.
void roomForCancel(QToolButton& button) {
    const QString text = button.text();
    button.setText("Cancel");
    const int cancelWidth = button.sizeHint().width();
    button.setText(text);
    button.setMinimumWidth(std::max(cancelWidth, button.sizeHint().width()));
}

// The box the text to find is typed in. It is as wide as the text in it (a
// word of a dozen letters at least), up to a limit; the stretch at the
// toolbar's end gives the room.
QLineEdit* makeSearchText(QWidget* toolbar) {
    auto* searchText = new QLineEdit(toolbar);
    searchText->setObjectName("SearchText");
    searchText->setPlaceholderText("Find text");
    auto fitSearchText = [searchText](const QString& text) {
        const QFontMetrics metrics(searchText->font());
        const int frame = 2 * searchText->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
        const int least = metrics.horizontalAdvance(QStringLiteral("Verification")) + frame;
        searchText->setMinimumWidth(
            std::min(240, std::max(least, metrics.horizontalAdvance(text) + frame)));
    };
    fitSearchText({});
    searchText->setMaximumWidth(240);
    QObject::connect(searchText, &QLineEdit::textChanged, searchText, fitSearchText);
    return searchText;
}

// The toolbar, left to right: the page navigation around the page status,
// the zoom, Print, Export, Refresh and the search.
Toolbar makeToolbar(QWidget* box) {
    Toolbar t{};
    t.bar = new QWidget(box);
    auto* row = new QHBoxLayout(t.bar);
    row->setContentsMargins(4, 2, 4, 2);
    auto add = [&t, row]<class Button>(Button* button, const char* name, const char* text,
                                       const char* tip) {
        button->setParent(t.bar);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(tip);
        row->addWidget(button);
        new EnterPresses(button);
        return button;
    };
    auto tool = [add](const char* name, const char* text, const char* tip) {
        return add(new QToolButton, name, text, tip);
    };
    // The toolbar's worded buttons take no more room than their words, so
    // the search box keeps room for its text at the window's opening size.
    auto button = [add](const char* name, const char* text, const char* tip) {
        QToolButton* b = add(new QToolButton, name, text, tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    t.first = tool("FirstPage", "|<", "First page");
    t.previous = tool("PreviousPage", "<", "Previous page");
    t.status = new PageStatus(t.bar);
    t.status->setObjectName("PageStatus");
    t.status->setMinimumWidth(110);
    t.status->setAlignment(Qt::AlignCenter);
    row->addWidget(t.status);
    t.next = tool("NextPage", ">", "Next page");
    t.last = tool("LastPage", ">|", "Last page");
    t.zoom = makeZoom(t.bar);
    row->addWidget(t.zoom);
    t.print = button("Print", "Print...", "Print the report");
    t.exporter = button("Export", "Export...", "Export the report to a file");
    t.refresh = button("Refresh", "Refresh", "Read the report's data again");
    roomForCancel(*t.print);
    roomForCancel(*t.exporter);
    t.searchText = makeSearchText(t.bar);
    row->addWidget(t.searchText);
    t.search = button("Search", "Search", "Show the next page holding the text");
    row->addStretch(1);
    return t;
}

// The toolbar's clicks become the viewer's own actions.
void wireToolbar(ReportViewer& viewer, const Toolbar& t, QWidget* box) {
    auto navigate = [&viewer](void (ReportViewer::*step)()) {
        dispatchUserAction(viewer, [&viewer, step] { (viewer.*step)(); });
    };
    QObject::connect(t.first, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowFirstPage); });
    QObject::connect(t.previous, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowPreviousPage); });
    QObject::connect(t.next, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowNextPage); });
    QObject::connect(t.last, &QToolButton::clicked, box,
                     [=] { navigate(&ReportViewer::ShowLastPage); });
    // While a print or an export runs its own button is its Cancel.
    QObject::connect(t.print, &QToolButton::clicked, box, [&viewer] {
        dispatchUserAction(
            [&viewer] { viewer.printing() ? viewer.userCancel() : viewer.userPrint(); });
    });
    QObject::connect(t.exporter, &QToolButton::clicked, box, [&viewer] {
        dispatchUserAction(
            [&viewer] { viewer.exporting() ? viewer.userCancel() : viewer.userExport(); });
    });
    QObject::connect(t.refresh, &QToolButton::clicked, box, [&viewer] {
        dispatchUserAction(viewer, [&viewer] { viewer.userRefresh(); });
    });
    auto find = [&viewer, searchText = t.searchText] {
        const std::string text = searchText->text().toStdString();
        dispatchUserAction(viewer, [&viewer, &text] { viewer.userSearch(text); });
    };
    QObject::connect(t.search, &QToolButton::clicked, box, find);
    QObject::connect(t.searchText, &QLineEdit::returnPressed, box, find);
}

// The page as an image, in an area that scrolls when it is larger.
struct PageArea {
    QScrollArea* scroll;
    QLabel* page;
};

PageArea makePageArea(QWidget* box) {
    auto* scroll = new QScrollArea(box);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    auto* page = new QLabel(scroll);
    page->setObjectName("Page");
    page->setAlignment(Qt::AlignCenter);
    scroll->setWidget(page);
    scroll->setWidgetResizable(false);
    return {scroll, page};
}

// Draws the current page into the page area, again only when what it shows
// changed: its report, page, margins, printer or data, or the resolution the
// zoom and the area's size ask for. The text found last is marked on it.
std::function<void()> pageDrawer(ReportViewer& viewer, PageArea area, QComboBox* zoom) {
    auto shown = std::make_shared<PageKey>();
    return [&viewer, scroll = area.scroll, page = area.page, zoom, shown] {
        // A print or an export under way has the report: the page shown
        // stays as it is.
        if (viewer.printing() || viewer.exporting()) return;
        report::Report* r = viewer.ReportSource();
        const long current = viewer.CurrentPageNumber(), count = viewer.PageCount();
        const double dpi =
            r ? zoomDpi(zoom->currentData().toInt(), *r, scroll->viewport()->size()) : 96;
        const PageKey key = keyOf(viewer, static_cast<int>(dpi * 100));
        if (key == *shown) return;
        *shown = key;
        if (!r || count < 1 || current < 1) {
            page->setPixmap({});
            page->setText("No report");
            page->adjustSize();
            return;
        }
        const std::vector<QRect> found = foundAreas(viewer, dpi);
        QVariantList marks;
        for (const QRect& area : found) marks << area;
        page->setProperty("marks", marks);
        QString why;
        const QImage drawn = renderPage(*r, current, dpi, why);
        if (drawn.isNull()) {
            page->setPixmap({});
            page->setText(QString("Page %1 cannot be shown: %2").arg(current).arg(why));
            page->adjustSize();
            return;
        }
        page->setPixmap(QPixmap::fromImage(markFound(drawn, found)));
        page->adjustSize();
        // The text found is brought into view, wherever on the page it stands.
        if (!found.empty()) {
            const QRect at = found.front();
            scroll->ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + 40,
                                  at.height() / 2 + 40);
        }
    };
}

// Room for the longest status of this report, so that the toolbar does not
// shift while a print or an export counts its pages.
void roomForLongestStatus(PageStatus& status, long pageCount) {
    const QString digits(QString::number(pageCount).size(), '0');
    int widest = 0;
    for (const char* doing : {"Preparing", "Printing", "Exporting"})
        widest = std::max(widest, status.fontMetrics().horizontalAdvance(
                                      QString("%1 page %2 of %2").arg(doing, digits)));
    status.setRoom(widest + 8);
}

// The toolbar as the viewer stands: shown or not, the page status, and while
// a print or an export runs, only its Cancel acting.
void syncToolbar(const ReportViewer& viewer, const Toolbar& t) {
    t.bar->setVisible(viewer.DisplayToolbar);
    t.status->setText(QString::fromStdString(viewer.pageStatus()));
    const long current = viewer.CurrentPageNumber(), count = viewer.PageCount();
    roomForLongestStatus(*t.status, count);
    const bool idle = !viewer.printing() && !viewer.exporting();
    t.print->setText(viewer.printing() ? "Cancel" : "Print...");
    t.print->setToolTip(viewer.printing() ? "Stop printing after this page" : "Print the report");
    t.exporter->setText(viewer.exporting() ? "Cancel" : "Export...");
    t.exporter->setToolTip(viewer.exporting() ? "Stop exporting after this page"
                                              : "Export the report to a file");
    t.first->setEnabled(idle && current > 1);
    t.previous->setEnabled(idle && current > 1);
    t.next->setEnabled(idle && current < count);
    t.last->setEnabled(idle && current < count);
    t.search->setEnabled(idle && count > 0);
    t.print->setEnabled(count > 0 && !viewer.exporting());
    t.exporter->setEnabled(count > 0 && !viewer.printing());
    t.zoom->setEnabled(idle);
    t.searchText->setEnabled(idle);
    t.refresh->setEnabled(idle && viewer.ReportSource() != nullptr);
}

}  // namespace

std::unique_ptr<Binding> reportBinding(WidgetHost&, ReportViewer& viewer, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const Toolbar toolbar = makeToolbar(box);
    column->addWidget(toolbar.bar);
    const PageArea area = makePageArea(box);
    column->addWidget(area.scroll, 1);
    b->widget = box;
    b->focus = area.scroll;
    wireToolbar(viewer, toolbar, box);
    auto draw = pageDrawer(viewer, area, toolbar.zoom);
    QObject::connect(toolbar.zoom, &QComboBox::currentIndexChanged, box, draw);
    // A viewer made larger or smaller (its window resized or maximised) draws
    // the page to its new width, once the resize has been handled.
    QWidget* viewport = area.scroll->viewport();
    viewport->installEventFilter(new ResizeWatcher(viewport, draw));
    b->sync = [&viewer, toolbar, draw] {
        syncToolbar(viewer, toolbar);
        draw();
    };
    return b;
}

}  // namespace tds::ui::qt
