#pragma once
// The tabs of a workbook's sheets under its grid. Internal to the frontend.
#include <QObject>
#include <string>
#include <utility>
#include <vector>

class QTabBar;
class QTableView;

namespace tds::grid {
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

class WidgetHost;

// The tabs as a spreadsheet shows them: one per visible sheet, named as the
// sheet, the shown sheet's current, and none for a workbook of one sheet. A
// click on a tab shows its sheet; the tabs follow the sheet the program
// shows. It lives as long as its tab strip.
class SheetTabs : public QObject {
  public:
    SheetTabs(WidgetHost& w, grid::Spread& spread, QTableView& view, QTabBar* tabs);
    QTabBar* widget() const { return tabs_; }
    // The tabs become the workbook's as it stands.
    void sync();

  private:
    grid::Spread& spread_;
    QTabBar* tabs_;
    std::vector<std::pair<int, std::string>> sheets_;  // by sheet number, the tabs shown
    bool syncing_ = false;
};

}  // namespace tds::ui::qt
