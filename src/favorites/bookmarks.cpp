#include "favorites/bookmarks.h"

#include "favorites/bookmark_file.h"
#include "toolkit/host/error.h"
#include "toolkit/host/files.h"
#include "toolkit/window/application.h"

namespace favorites {

namespace {
const char* const kNotSaved = "お気に入りを保存できませんでした。";
}

BookMarks::BookMarks(app::Module& module, toolkit::MenuItemArray& mnuBookMark_Fold,
                     toolkit::OwnFilePlace place)
    : module_(module), mnuBookMark_Fold_(mnuBookMark_Fold), place_(std::move(place)) {}

std::string BookMarks::FilePath() const { return app::JoinFolder(place_.folder) + kFileName; }

void BookMarks::ShowItem(int index) {
    mnuBookMark_Fold_.Load(index);
    mnuBookMark_Fold_[index].SetCaption(module_.colBookMark.Item(index));
    mnuBookMark_Fold_[index].SetVisible(true);
    // The model item is hidden, and the toolkit's copy of a hidden item comes out disabled.
    mnuBookMark_Fold_[index].SetEnabled(true);
}

void BookMarks::LoadBookMarks() {
    std::optional<std::string> bytes;
    try {
        bytes = toolkit::ReadWholeFile(FilePath());
    } catch (const toolkit::Error& error) {
        unreadable_ = error.Description();
        return;
    }
    if (!bytes && place_.startingFolder) {
        // Only a starting point: when it cannot be read, the list starts empty, and the user's
        // own file written at shutdown takes nothing from it.
        try {
            bytes = toolkit::ReadWholeFile(app::JoinFolder(*place_.startingFolder) + kFileName);
        } catch (const toolkit::Error&) {
        }
    }
    if (!bytes) return;  // the first run
    BookmarkFile file = ParseBookmarks(*bytes);
    foreignLines_ = std::move(file.foreignLines);
    for (const std::string& entry : file.entries) {
        // Each item follows its entry at once, so list and menu agree after every line.
        if (module_.colBookMark.Add(entry, entry)) ShowItem(module_.colBookMark.Count());
    }
}

void BookMarks::SaveBookMarks() {
    if (unreadable_) {
        toolkit::MsgBox(
            std::string(kNotSaved) + "\r\n" + FilePath() + "\r\n" + *unreadable_ +
                "\r\n起動時に読み込めなかったファイルは、上書きせずにそのまま残しました。",
            toolkit::MessageIcon::Warning);
        return;
    }
    try {
        if (place_.userFolder) toolkit::CreateFolders(place_.folder);
        toolkit::ReplaceFile(FilePath(), FormatBookmarks(module_.colBookMark, foreignLines_));
    } catch (const toolkit::Error& error) {
        toolkit::MsgBox(std::string(kNotSaved) + "\r\n" + FilePath() + "\r\n" + error.Description(),
                        toolkit::MessageIcon::Warning);
    }
}

void BookMarks::ClearBookMarkMenu() {
    const int n = module_.colBookMark.Count();
    for (int i = 1; i <= n; ++i) mnuBookMark_Fold_.Unload(i);
}

void BookMarks::FillBookMarkMenu() {
    const int n = module_.colBookMark.Count();
    for (int i = 1; i <= n; ++i) ShowItem(i);
}

}  // namespace favorites
