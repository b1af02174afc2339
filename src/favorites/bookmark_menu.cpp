#include "favorites/bookmark_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/host/ansi.h"
#include "toolkit/host/collection.h"
#include "toolkit/host/error.h"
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
// characters it has no code for, and writing those as anything else would give another path.
std::string CannotRegister(const std::vector<std::string>& characters) {
    std::string quoted;
    for (const std::string& character : characters) quoted += "「" + character + "」";
    return "このフォルダのパスはお気に入りに登録できません。\r\nお気に入りのファイルはシフト JIS "
           "で保存されますが、パスにシフト JIS で表せない文字 " +
           quoted + " が含まれています。";
}

// The favorites file holds a path a line: one that breaks the line would be read back as two.
const char* const kLineBreak =
    "このフォルダのパスはお気に入りに登録できません。\r\nお気に入りのファイルはパスを 1 行に 1 つ"
    "保存しますが、パスに改行が含まれています。";

}  // namespace

BookMarkMenu::BookMarkMenu(app::Module& module, main_window::frmMain& main, frmAddDelete& addDelete,
                           BookMarks& bookMarks)
    : module_(module), main_(main), addDelete_(addDelete), bookMarks_(bookMarks) {}

void BookMarkMenu::mnuBookMark_Click() {
    main_.mnuBookMark_Del.SetEnabled(module_.colBookMark.Count() > 0);
}

void BookMarkMenu::mnuBookMark_Add_Click() {
    bookMarks_.ClearBookMarkMenu();
    const std::string p = main_.Dir.Path();
    if (IsRegistered(module_.colBookMark, p)) {
        toolkit::MsgBox(kAlreadyRegistered, toolkit::MessageIcon::Warning);
    } else if (p.find_first_of("\r\n") != std::string::npos) {
        toolkit::MsgBox(kLineBreak, toolkit::MessageIcon::Warning);
    } else if (const toolkit::AnsiBytes encoded = toolkit::ToAnsi(p); !encoded.Complete()) {
        toolkit::MsgBox(CannotRegister(encoded.unencodable), toolkit::MessageIcon::Warning);
    } else {
        module_.colBookMark.Add(p, p);
    }
    bookMarks_.FillBookMarkMenu();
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
        main_.Dir.SetPath(t);
    } catch (const toolkit::Error&) {
        // Deleted, moved, or on a drive that is not ready: the lists stay usable where they are.
        toolkit::MsgBox(kNoSuchPath, toolkit::MessageIcon::Critical);
    }
}

void BookMarkMenu::mnuBookMark_Del_Click() { addDelete_.Show(toolkit::Modality::Modal); }

}  // namespace favorites
