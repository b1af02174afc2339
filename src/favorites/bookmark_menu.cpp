#include "favorites/bookmark_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "favorites/bookmark_file.h"
#include "toolkit/host/ansi.h"
#include "toolkit/host/collection.h"
#include "toolkit/host/error.h"
#include "toolkit/host/files.h"
#include "toolkit/window/application.h"

namespace favorites {

namespace {

const char* const kAlreadyRegistered = "既にフォルダのパスが登録されています";
const char* const kNoSuchPath = "パスが存在しません。";

bool IsRegistered(const toolkit::Collection& colBookMark, const std::string& path) {
    const std::string key = toolkit::Collection::FoldKey(path);
    return std::any_of(colBookMark.begin(), colBookMark.end(), [&](const std::string& entry) {
        return toolkit::Collection::FoldKey(entry) == key;
    });
}

// The favorites file is code page 932; a name from a system with another character set may hold
// characters it has no code for, or bytes that are no character at all, and writing those as
// anything else would give another path.
std::string CannotRegister(const EntryText& p) {
    const auto quoted = [](const std::vector<std::string>& items) {
        std::string text;
        for (const std::string& item : items) text += "「" + item + "」";
        return text;
    };
    std::string what;
    if (!p.unencodable.empty()) what = "シフト JIS で表せない文字 " + quoted(p.unencodable);
    if (!p.strayBytes.empty()) {
        if (!what.empty()) what += " と、";
        what += "シフト JIS としても UTF-8 としても読めないバイト " + quoted(p.strayBytes);
    }
    return "このフォルダのパスはお気に入りに登録できません。\r\nお気に入りのファイルはシフト JIS "
           "で保存されますが、パスに" +
           what + " が含まれています。";
}

// The favorites file holds a path a line: one that breaks the line would be read back as two.
const char* const kLineBreak =
    "このフォルダのパスはお気に入りに登録できません。\r\nお気に入りのファイルはパスを 1 行に 1 つ"
    "保存しますが、パスに改行が含まれています。";

// The folder a favorite names on disk. A name that an old Windows disk wrote in code page 932 is
// kept there as those bytes, while the favorite holds the text they are: where the name as text
// is no folder, its code page 932 bytes are tried.
std::string OnDisk(const std::string& favorite) {
    if (toolkit::IsFolder(favorite)) return favorite;
    const std::size_t root = favorite.find('\\');
    if (root == std::string::npos) return favorite;
    std::string found = favorite.substr(0, root + 1);
    for (std::size_t start = root + 1; start < favorite.size();) {
        std::size_t end = favorite.find('\\', start);
        if (end == std::string::npos) end = favorite.size();
        const std::string name = favorite.substr(start, end - start);
        const std::string asText = app::JoinFolder(found) + name;
        if (toolkit::IsFolder(asText)) {
            found = asText;
        } else {
            const toolkit::AnsiBytes bytes = toolkit::ToAnsi(name);
            const std::string asBytes = app::JoinFolder(found) + bytes.bytes;
            if (!bytes.Complete() || !toolkit::IsFolder(asBytes)) return favorite;
            found = asBytes;
        }
        start = end + 1;
    }
    return found;
}

}  // namespace

BookMarkMenu::BookMarkMenu(app::Module& module, main_window::frmMain& main, frmAddDelete& addDelete,
                           BookMarks& bookMarks)
    : module_(module), main_(main), addDelete_(addDelete), bookMarks_(bookMarks) {}

void BookMarkMenu::mnuBookMark_Click() {
    main_.mnuBookMark_Del.SetEnabled(module_.colBookMark.Count() > 0);
}

// The menu changes only by the new item, and the file is saved at once. Whether the folder is
// registered is asked of the list as the file holds it: another copy may have deleted it.
void BookMarkMenu::mnuBookMark_Add_Click() {
    const EntryText p = EntryForPath(main_.Dir.Path());
    bookMarks_.ReadChanges();
    if (IsRegistered(module_.colBookMark, p.entry)) {
        toolkit::MsgBox(kAlreadyRegistered, toolkit::MessageIcon::Warning);
    } else if (p.entry.find_first_of("\r\n") != std::string::npos) {
        toolkit::MsgBox(kLineBreak, toolkit::MessageIcon::Warning);
    } else if (!p.Complete()) {
        toolkit::MsgBox(CannotRegister(p), toolkit::MessageIcon::Warning);
    } else {
        module_.colBookMark.Add(p.entry, p.entry);
        bookMarks_.SaveBookMarks();
    }
}

void BookMarkMenu::mnuBookMark_Fold_Click(int index) {
    const std::string t = main_.mnuBookMark_Fold[index].Caption();
    const std::size_t colon = t.find(':');
    if (colon == std::string::npos) {
        toolkit::MsgBox(kNoSuchPath, toolkit::MessageIcon::Critical);
        return;
    }
    try {
        // The drive list's own handler moves the folder list, or tells of a drive that cannot
        // be entered and goes back to the last good one.
        main_.Drive.SetDrive(t.substr(0, colon + 1));
        const std::string before = main_.Dir.Path();
        main_.Dir.SetPath(OnDisk(t));
        // The folder shown, entered again, is read anew, as when it is chosen in the folder list.
        if (main_.Dir.Path() == before) main_.Dir_Change();
    } catch (const toolkit::Error&) {
        // Deleted, moved, or on a drive that is not ready: the lists stay usable where they are.
        toolkit::MsgBox(kNoSuchPath, toolkit::MessageIcon::Critical);
    }
}

void BookMarkMenu::mnuBookMark_Del_Click() { addDelete_.Show(toolkit::Modality::Modal); }

}  // namespace favorites
