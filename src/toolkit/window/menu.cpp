/*
 * Wraps Qt's menus and actions in objects whose OnClick can be set or replaced at any time, as it
 * is looked up when Qt's signal arrives. A signal passes through CallHandler to the item's
 * OnClick; for an array element that is a forwarder, which calls the array's one OnClick with the
 * index. Element 0 is the model for the others, so its caption, visibility and enabled state at
 * the time of Load are what a new element starts with.
 */
#include "toolkit/window/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "host/internal/qt_text.h"
#include "toolkit/host/error.h"
#include "toolkit/window/form.h"
#include "window/internal/barrier.h"

namespace toolkit {

Menu::Menu(Form& form, const std::string& caption)
    : menu_(form.MenuBar()->addMenu(ToQString(caption))) {
    // A separator stays where the layout puts it, also last in a menu whose items below it are
    // all hidden; it is drawn as the bar's style draws it.
    menu_->setSeparatorsCollapsible(false);
    menu_->setStyle(form.MenuBar()->style());
    QObject::connect(menu_, &QMenu::aboutToShow, [this] {
        CallHandler([this] {
            if (OnClick) OnClick();
        });
    });
}

Menu::~Menu() = default;

std::string Menu::Caption() const { return FromQString(menu_->title()); }

MenuItem::MenuItem(Menu& menu, const std::string& caption)
    : action_(caption == "-" ? menu.Widget()->addSeparator()
                             : menu.Widget()->addAction(ToQString(caption))),
      caption_(caption) {
    Bind();
}

// literal_ has to be set before SetCaption runs, because it decides how the caption is turned into
// the action's text.
MenuItem::MenuItem(QAction* action, const std::string& caption) : action_(action), literal_(true) {
    Bind();
    SetCaption(caption);
}

void MenuItem::Bind() {
    QObject::connect(action_, &QAction::triggered, [this] {
        CallHandler([this] {
            if (OnClick) OnClick();
        });
    });
}

// The action belongs to the menu; an unloaded array element takes its action with it.
MenuItem::~MenuItem() = default;

void MenuItem::SetCaption(const std::string& caption) {
    // Kept as given, since the action's text may differ from it; Caption() and copies made by Load
    // use this one.
    caption_ = caption;
    action_->setText(literal_ ? WithoutAccessKeys(ToShownName(caption)) : ToQString(caption));
}
std::string MenuItem::Caption() const { return caption_; }
void MenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    action_->setEnabled(enabled);
}
// Qt reports a hidden action as disabled; the item's own setting is what was set.
bool MenuItem::Enabled() const { return enabled_; }
void MenuItem::SetVisible(bool visible) { action_->setVisible(visible); }
bool MenuItem::Visible() const { return action_->isVisible(); }
void MenuItem::Choose() {
    if (enabled_ && action_->isVisible()) action_->trigger();
}

MenuItemArray::MenuItemArray(Menu& menu, const std::string& caption) : menu_(menu.Widget()) {
    QAction* action = menu_->addAction(QString());
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(action, caption)));
    items_[0]->OnClick = [this] {
        if (OnClick) OnClick(0);
    };
}

MenuItemArray::~MenuItemArray() = default;

bool MenuItemArray::IsLoaded(int index) const {
    return index >= 0 && index < static_cast<int>(items_.size()) &&
           items_[static_cast<size_t>(index)];
}

// Index 0 needs no test, as it can't be unloaded. With 0, 1 and 4 loaded the result is 4, whatever
// the gaps.
int MenuItemArray::UBound() const {
    for (int i = static_cast<int>(items_.size()) - 1; i > 0; --i) {
        if (items_[static_cast<size_t>(i)]) return i;
    }
    return 0;
}

void MenuItemArray::Load(int index) {
    if (index <= 0 || IsLoaded(index)) throw Error("オブジェクトは既に読み込まれています。");
    const MenuItem& model = *items_[0];
    // The place follows the highest index, not the new one: with 0 and 5 loaded, Load(2) puts its
    // item below that of 5. A null `before` appends to the menu.
    QAction* last = items_[static_cast<size_t>(UBound())]->Action();
    const QList<QAction*> actions = menu_->actions();
    const qsizetype at = actions.indexOf(last);
    QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    auto* action = new QAction(menu_);
    action->setVisible(model.Visible());
    menu_->insertAction(before, action);
    // Skipped indexes stay null: Load(3) on a fresh array gives four slots, 1 and 2 empty. `model`
    // stays valid, as only the pointers move.
    if (static_cast<int>(items_.size()) <= index) items_.resize(static_cast<size_t>(index) + 1);
    items_[static_cast<size_t>(index)] =
        std::unique_ptr<MenuItem>(new MenuItem(action, model.Caption()));
    items_[static_cast<size_t>(index)]->SetEnabled(model.Enabled());
    items_[static_cast<size_t>(index)]->OnClick = [this, index] {
        if (OnClick) OnClick(index);
    };
}

void MenuItemArray::Unload(int index) {
    if (index <= 0 || !IsLoaded(index)) throw Error("コントロール配列の要素が存在しません。");
    // Fetched first, because the item is gone after reset() while its action lives on in the menu.
    QAction* action = items_[static_cast<size_t>(index)]->Action();
    items_[static_cast<size_t>(index)].reset();
    menu_->removeAction(action);
    // The action outlives its item until the event loop deletes it, and its connection still
    // points to that item.
    action->disconnect();
    // The menu may still be finishing the event that led here.
    action->deleteLater();
    while (items_.size() > 1 && !items_.back()) items_.pop_back();
}

MenuItem& MenuItemArray::operator[](int index) {
    if (!IsLoaded(index)) throw Error("コントロール配列の要素が存在しません。");
    return *items_[static_cast<size_t>(index)];
}

}  // namespace toolkit
