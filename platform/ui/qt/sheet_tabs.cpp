// The workbook's sheet tabs under a grid, and a click on one.
#include "platform/ui/qt/sheet_tabs.h"

#include <QTabBar>
#include <QTableView>

#include "platform/grid/spread.h"
#include "platform/ui/qt/binding.h"
#include "platform/ui/qt/dispatch.h"

namespace tds::ui::qt {

SheetTabs::SheetTabs(WidgetHost& w, grid::Spread& spread, QTableView& view, QTabBar* tabs)
    : QObject(tabs), spread_(spread), tabs_(tabs) {
    tabs_->setObjectName("SheetTabs");
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setUsesScrollButtons(true);
    // Clicked, the strip takes the focus for a moment, so that a cell's
    // open editor hands what was typed to the sheet it was typed on.
    tabs_->setFocusPolicy(Qt::ClickFocus);
    tabs_->hide();
    QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this, &w, &view](int index) {
        if (w.syncing() || syncing_ || index < 0) return;
        const int sheet = tabs_->tabData(index).toInt();
        dispatchUserAction(spread_, [&] { spread_.clickSheetTab(sheet); });
        view.setFocus(Qt::MouseFocusReason);
    });
}

void SheetTabs::sync() {
    std::vector<std::pair<int, std::string>> shown;
    for (int n = 1; n <= spread_.SheetCount(); ++n)
        if (spread_.sheetAt(n).visible()) shown.emplace_back(n, spread_.sheetAt(n).name());
    syncing_ = true;
    if (shown != sheets_) {
        sheets_ = shown;
        while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
        for (const auto& [n, name] : sheets_)
            tabs_->setTabData(tabs_->addTab(QString::fromStdString(name)), n);
    }
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabData(i).toInt() == spread_.ActiveSheet() && tabs_->currentIndex() != i)
            tabs_->setCurrentIndex(i);
    syncing_ = false;
    const bool workbook = spread_.SheetCount() > 1;
    if (tabs_->isHidden() == workbook) tabs_->setVisible(workbook);
}

}  // namespace tds::ui::qt
