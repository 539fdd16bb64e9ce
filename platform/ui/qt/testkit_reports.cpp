// The test kit on the report viewer: its toolbar, its page and the text
// marked on it.
#include "platform/ui/qt/qt_testkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

namespace {

// Searches all descendants of the viewer's widget by Qt object name. The result is nullptr both
// when the control has no binding and when no part has that name; qobject_cast passes nullptr
// through, so the callers that cast need one check for a missing part and a part of the wrong
// type.
QWidget* reportPart(const Form& form, const Control& viewer, const char* name) {
    Binding* b = bindingOf(form, viewer);
    return b ? b->widget->findChild<QWidget*>(name) : nullptr;
}

}  // namespace

// A missing label and a label without text both give an empty string.
std::string reportStatus(const Form& form, const Control& viewer) {
    auto* label = qobject_cast<QLabel*>(reportPart(form, viewer, "PageStatus"));
    return label ? label->text().toStdString() : std::string();
}

void clickReportTool(const Form& form, const Control& viewer, const std::string& tool) {
    if (auto* b = qobject_cast<QAbstractButton*>(reportPart(form, viewer, tool.c_str())))
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Queues the click and returns at once, so a click whose handler runs a modal loop doesn't hold up
// the caller. The button is looked up now, not when the click is made.
void clickReportToolLater(const Form& form, const Control& viewer, const std::string& tool) {
    // QPointer turns null if the button is destroyed before the event loop reaches the timer.
    QPointer<QAbstractButton> b =
        qobject_cast<QAbstractButton*>(reportPart(form, viewer, tool.c_str()));
    QTimer::singleShot(0, qApp, [b] {
        if (b) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    });
}

std::pair<std::string, bool> reportTool(const Form& form, const Control& viewer,
                                        const std::string& tool) {
    auto* b = qobject_cast<QAbstractButton*>(reportPart(form, viewer, tool.c_str()));
    // The disabled state is also the answer for a missing tool; only a non-empty text proves that
    // the tool was found.
    if (!b) return {"", false};
    return {b->text().toStdString(), b->isEnabled()};
}

std::string focusedReportPart(const Form& form, const Control& viewer) {
    Binding* b = bindingOf(form, viewer);
    // Called for its effect, before the focus is read: QApplication::focusWidget() knows only the
    // focus of the active window.
    keyTarget();  // the window in front is made active, as keys would
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, so focus on the viewer's own widget, and not on
    // a part inside it, gives an empty name too.
    if (!b || !focus || !b->widget->isAncestorOf(focus)) return "";
    return focus->objectName().toStdString();
}

std::pair<int, int> reportToolPlace(const Form& form, const Control& viewer,
                                    const std::string& tool) {
    QWidget* b = reportPart(form, viewer, tool.c_str());
    if (!b) return {0, 0};
    // The left edge is counted in pixels from the window's corner, so tools in different
    // containers can be compared: x 40 with width 24 ends at 64.
    return {b->mapTo(b->window(), QPoint(0, 0)).x(), b->width()};
}

std::pair<int, int> reportPageSize(const Form& form, const Control& viewer) {
    auto* page = qobject_cast<QLabel*>(reportPart(form, viewer, "Page"));
    // The size comes from the pixmap, as the label around it may be larger; a page with nothing
    // drawn yet counts as {0, 0}.
    if (!page || page->pixmap().isNull()) return {0, 0};
    return {page->pixmap().width(), page->pixmap().height()};
}

std::pair<int, int> reportViewSize(const Form& form, const Control& viewer) {
    auto* page = reportPart(form, viewer, "Page");
    // A scroll area makes its widget a child of its viewport, so the area is two parents above the
    // page.
    auto* area = page ? qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget()) : nullptr;
    if (!area) return {0, 0};
    return {area->viewport()->width(), area->viewport()->height()};
}

WidgetView reportSearchBox(const Form& form, const Control& viewer) {
    WidgetView v;
    auto* box = qobject_cast<QLineEdit*>(reportPart(form, viewer, "SearchText"));
    if (!box) return v;
    v.type = "QLineEdit";
    v.visible = box->isVisible();
    v.enabled = box->isEnabled();
    v.width = box->width();
    v.height = box->height();
    v.text = box->text().toStdString();
    // What it shows: its text, or its hint while it is empty.
    const QString shown = box->text().isEmpty() ? box->placeholderText() : box->text();
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The margin is the frame plus 2 pixels on each side: with a frame of 1 that makes 6, so a
    // text 94 wide needs a box of at least 100.
    v.textFits = box->width() >= box->fontMetrics().horizontalAdvance(shown) + 2 * (frame + 2);
    return v;
}

std::vector<MarkView> reportMarks(const Form& form, const Control& viewer) {
    std::vector<MarkView> marks;
    auto* page = qobject_cast<QLabel*>(reportPart(form, viewer, "Page"));
    if (!page) return marks;
    // Converted once for all marks; their rectangles are used directly as pixel positions in this
    // image.
    const QImage image = page->pixmap().toImage();
    for (const QVariant& v : page->property("marks").toList()) {
        const QRect r = v.toRect();
        MarkView m{r.x(), r.y(), r.width(), r.height(), false, false};
        if (QWidget* viewport = page->parentWidget()) {
            // The whole rectangle must lie in the viewport: a mark scrolled partly out is not in
            // view.
            const QRect onViewport(page->mapTo(viewport, r.topLeft()), r.size());
            m.inView = viewport->rect().contains(onViewport);
        }
        // Marked: the page shows the highlighter's yellow over the area (its
        // blank paper, between the letters, turns yellow).
        for (int y = r.top(); y <= r.bottom() && !m.drawn; ++y)
            for (int x = r.left(); x <= r.right() && !m.drawn; ++x) {
                // A mark may reach past the pixmap, and without a pixmap no pixel is valid, which
                // leaves drawn false.
                if (!image.valid(x, y)) continue;
                const QColor c = image.pixelColor(x, y);
                // One such pixel ends both loops. Yellow (255, 255, 0) passes, white fails on blue
                // and black letters fail on red.
                m.drawn = c.red() > 200 && c.green() > 200 && c.blue() < 80;
            }
        marks.push_back(m);
    }
    return marks;
}

void searchReport(const Form& form, const Control& viewer, const std::string& text) {
    auto* box = qobject_cast<QLineEdit*>(reportPart(form, viewer, "SearchText"));
    if (!box) return;
    QTest::mouseClick(box, Qt::LeftButton);
    // The keys typed next replace the text of the last search instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(text));
    clickReportTool(form, viewer, "Search");
}

void zoomReport(const Form& form, const Control& viewer, int zoom) {
    // The entry is found by its data, not its caption.
    if (auto* box = qobject_cast<QComboBox*>(reportPart(form, viewer, "Zoom")))
        box->setCurrentIndex(box->findData(zoom));
}

}  // namespace tds::ui::qt::testkit
