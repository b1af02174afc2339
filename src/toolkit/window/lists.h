#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/window/control.h"

namespace toolkit {

// Drives by letter, each shown with its volume's label where it has one ("D: [KINGSTON]"), else
// its host folder. Drive() is the letter and colon ("C:"); a set takes any text that starts with
// a letter and raises OnChange when the letter changes. Opening the list reads the drives anew,
// so that media plugged in since show up.
class DriveList : public Control {
  public:
    DriveList(Container& parent, const Twips& place);
    ~DriveList() override;

    std::function<void()> OnChange;

    std::string Drive() const;
    void SetDrive(const std::string& text);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The folders above the current one and those inside it; double-click or Enter enters one.
// SetPath takes a full path ("C:\a"), a drive root ("C:\") or a drive alone ("C:", that
// drive's last folder); it throws Error when the folder cannot be entered and raises OnChange
// when the path changes. The user's choice of the folder shown raises OnChange too: whoever
// handles it reads the folder anew. A folder that is there but cannot be read is entered, lists
// no subfolders and says why in a message box; a folder whose drive has left the table lists
// nothing. A name cut by the list's width shows whole in a tooltip.
class FolderList : public Control {
  public:
    FolderList(Container& parent, const Twips& place);
    ~FolderList() override;

    std::function<void()> OnChange;

    std::string Path() const;
    void SetPath(const std::string& path);

  private:
    void Enter(const std::string& path, bool again);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Names of the files in Path() that match Pattern() ("*.a;*.b", case ignored), in the order of
// the folder list (case ignored, numbers by value). A set of the path re-reads the folder; a
// folder that cannot be read lists nothing. SetListIndex always raises OnClick, as does the
// user's pick by mouse or keys; the focus alone picks nothing.
class FileList : public Control {
  public:
    FileList(Container& parent, const Twips& place);
    ~FileList() override;

    std::function<void()> OnClick;

    void SetPattern(const std::string& pattern);
    std::string Pattern() const;
    std::string Path() const;
    void SetPath(const std::string& path);
    int ListCount() const;
    std::string List(int index) const;
    int ListIndex() const;  // -1 when none is selected
    void SetListIndex(int index);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A list of items with a check box each. OnItemCheck is raised whenever a mark changes, also by
// SetChecked; setting the mark an item already has raises nothing.
class CheckList : public Control {
  public:
    CheckList(Container& parent, const Twips& place);
    ~CheckList() override;

    std::function<void(int index)> OnItemCheck;

    void Clear();
    void AddItem(const std::string& text);
    int ListCount() const;
    std::string List(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace toolkit
