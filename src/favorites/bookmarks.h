#pragma once

#include <optional>
#include <string>
#include <vector>

#include "module/module.h"
#include "toolkit/host/own_file.h"
#include "toolkit/window/menu.h"

namespace favorites {

// The favorites list colBookMark, the menu items mnuBookMark_Fold(1) to (n) that show it, and
// the file "add.dat" it lives in between runs.
class BookMarks {
  public:
    static constexpr const char* kFileName = "add.dat";

    // `place` says which folder holds "add.dat": the executable's, or the user's settings folder.
    BookMarks(app::Module& module, toolkit::MenuItemArray& mnuBookMark_Fold,
              toolkit::OwnFilePlace place);

    // Reads the file into the list and the menu; a missing or unreadable file is an empty list.
    // While the user has no file of their own, the starting file is read instead.
    void LoadBookMarks();
    // Writes the list back; a failure is told in a message box, and the caller goes on.
    void SaveBookMarks();
    // Every change of the list runs between these two.
    void ClearBookMarkMenu();
    void FillBookMarkMenu();

    std::string FilePath() const;

  private:
    void ShowItem(int index);

    app::Module& module_;
    toolkit::MenuItemArray& mnuBookMark_Fold_;
    toolkit::OwnFilePlace place_;
    // Lines of the file that are not code page 932, written back as they came.
    std::vector<std::string> foreignLines_;
    // Why an existing file could not be read at start-up; saving over it would lose it.
    std::optional<std::string> unreadable_;
};

}  // namespace favorites
