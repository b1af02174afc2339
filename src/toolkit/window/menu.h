#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace toolkit {

class Form;

// A top-level menu of a form's menu bar. OnClick runs as it opens, before its items show.
class Menu {
  public:
    Menu(Form& form, const std::string& caption);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    std::function<void()> OnClick;

    std::string Caption() const;
    QMenu* Widget() const { return menu_; }

  private:
    QMenu* menu_;  // owned by the form's menu bar
};

// An item of a menu; the caption "-" makes a separator.
class MenuItem {
  public:
    MenuItem(Menu& menu, const std::string& caption);
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    std::function<void()> OnClick;

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetEnabled(bool enabled);
    bool Enabled() const;
    void SetVisible(bool visible);
    bool Visible() const;
    // Runs OnClick as a choice by the user would, if the item is enabled and visible.
    void Choose();

    QAction* Action() const { return action_; }

  private:
    friend class MenuItemArray;
    MenuItem(QAction* action, const std::string& caption);  // an element of an array
    void Bind();
    QAction* action_;  // owned by the menu
    bool enabled_ = true;
    bool literal_ = false;  // the caption is shown as it is, "&" included
    std::string caption_;
};

// Items that share one handler, told apart by index. Element 0 exists from the layout on; Load(k)
// makes element k as a copy of element 0 placed after the array's last element. Their captions
// are data (folder paths): an "&" in them is shown, not taken as an access key, and a control
// character shows as a mark.
class MenuItemArray {
  public:
    MenuItemArray(Menu& menu, const std::string& caption);
    ~MenuItemArray();

    std::function<void(int index)> OnClick;

    void Load(int index);    // throws Error when it is loaded already
    void Unload(int index);  // throws Error for element 0 or one not loaded
    bool IsLoaded(int index) const;
    int UBound() const;               // the highest loaded index
    MenuItem& operator[](int index);  // throws Error when not loaded

  private:
    QMenu* menu_;
    std::vector<std::unique_ptr<MenuItem>> items_;  // by index; null where none is loaded
};

}  // namespace toolkit
