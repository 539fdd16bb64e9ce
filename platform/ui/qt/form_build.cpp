// A form window's widgets made from the model: the menu bar, a widget for
// each control inside its container, the timers, the tab order and the
// labels' access keys.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/control_widgets.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/key_router.h"
#include "platform/ui/qt/more_widgets.h"

namespace tds::ui::qt {

void FormWindow::build() {
    body_ = this;
    // Top-level menus shown in the menu bar: the bar goes above the controls.
    for (Control* c : form_.controls()) {
        auto* menu = dynamic_cast<Menu*>(c);
        if (!menu || menu->parentMenu() || !menu->Visible()) continue;
        if (!menuBar_) {
            menuBar_ = new QMenuBar(this);
            body_ = new QWidget(this);
        }
        QMenu* entries = menuBar_->addMenu(QString::fromStdString(menu->Caption()));
        // Filled as it opens, so it always shows the entries as they are now.
        QObject::connect(entries, &QMenu::aboutToShow, entries,
                         [this, entries, menu] { fillMenu(*entries, form_, *menu); });
        topMenus_.emplace_back(menu, entries);
    }
    // Containers first, so their children have a widget to go into.
    std::vector<Control*> order;
    std::vector<Control*> pending = form_.controls();
    while (!pending.empty()) {
        std::vector<Control*> later;
        for (Control* c : pending) {
            Control* container = c->Container();
            bool ready = !container ||
                         std::find(order.begin(), order.end(), container) != order.end() ||
                         std::find(pending.begin(), pending.end(), container) == pending.end();
            (ready ? order : later).push_back(c);
        }
        if (later.size() == pending.size()) {  // a container loop: place the rest on the form
            order.insert(order.end(), later.begin(), later.end());
            break;
        }
        pending.swap(later);
    }
    for (Control* c : order) {
        QWidget* parent = body_;
        if (Binding* holder = bindingOf(c->Container()); holder && holder->inner)
            parent = holder->inner;
        std::unique_ptr<Binding> b = makeBinding(*this, *c, parent);
        if (!b) continue;
        if (b->widget) {
            b->widget->setObjectName(QString::fromStdString(
                c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "")));
            byWidget_[b->widget] = b.get();
            if (b->focus) {
                b->focus->installEventFilter(new KeyRouter(*this, *b));
                if (!c->TabStop()) b->focus->setFocusPolicy(Qt::ClickFocus);
            }
        }
        byControl_[c] = b.get();
        bindings_.push_back(std::move(b));
    }
    for (auto& b : bindings_) {
        if (auto* t = dynamic_cast<Timer*>(b->control)) {
            auto* timer = new QTimer(this);
            QObject::connect(timer, &QTimer::timeout, this, [t] {
                if (t->running()) tick([t] { t->fire(); });
            });
            timers_.emplace_back(t, timer);
        }
    }
    // Tab order: the model's TabIndex.
    std::vector<Binding*> tabbed;
    for (auto& b : bindings_)
        if (b->focus) tabbed.push_back(b.get());
    std::stable_sort(tabbed.begin(), tabbed.end(), [](Binding* a, Binding* b) {
        return a->control->TabIndex() < b->control->TabIndex();
    });
    for (std::size_t i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed[i - 1]->focus, tabbed[i]->focus);
    // A label's access key moves to the control after it in tab order.
    std::vector<Control*> all = form_.controls();
    std::stable_sort(all.begin(), all.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* label = dynamic_cast<Label*>(all[i]);
        if (!label || label->Caption().find('&') == std::string::npos) continue;
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            Binding* next = bindingOf(all[j]);
            if (next && next->focus) {
                static_cast<QLabel*>(bindingOf(label)->widget)->setBuddy(next->focus);
                break;
            }
        }
    }
    // The widgets show their texts before they are measured for the layout.
    syncing_ = true;
    for (auto& b : bindings_) {
        if (b->sync) b->sync();
        if (b->widget) b->widget->ensurePolished();
    }
    syncing_ = false;
    layout();
}

}  // namespace tds::ui::qt
