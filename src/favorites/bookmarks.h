#pragma once

#include <optional>
#include <string>
#include <vector>

#include "favorites/bookmark_file.h"
#include "favorites/bookmark_place.h"
#include "module/module.h"
#include "toolkit/host/file_lock.h"
#include "toolkit/host/files.h"
#include "toolkit/window/menu.h"

namespace favorites {

// The favorites list colBookMark, the menu items mnuBookMark_Fold(1) to (n) that show it, and
// the file "add.dat" it lives in. Other copies of the program may save the same file while this
// one runs.
class BookMarks {
  public:
    static constexpr const char* kFileName = "add.dat";

    BookMarks(app::Module& module, toolkit::MenuItemArray& mnuBookMark_Fold, BookmarkPlace place);

    // Reads the file into the list and the menu; a missing or unreadable file is an empty list.
    // While the user has no file of their own, the starting file is read instead. A copy of the
    // old list left by a save that did not finish is read as well, and the user told.
    void LoadBookMarks();
    // Writes the list at once, after each change and at shutdown. The file is read again first,
    // and this copy's own additions and deletions since it last read or wrote it are applied to
    // what another copy may have saved meanwhile; the list and the menu become the result. A
    // failure is told in a message box, the changes stay for the next save, and the caller goes
    // on.
    void SaveBookMarks();
    // Takes what another copy may have saved since, as a save does, without writing: the list
    // and the menu show the file as it is now, with this copy's changes that are not saved yet.
    // A file that cannot be read leaves them as they are; the next save tells why.
    void ReadChanges();
    // Remove and recreate every item.
    void ClearBookMarkMenu();
    void FillBookMarkMenu();
    // Makes the items show the list by changing only those whose entries changed.
    void UpdateBookMarkMenu();

    std::string FilePath() const;

  private:
    void ShowItem(int index);
    std::optional<std::string> ReadFile() const;
    // The file as it is now, or nullopt when there is none; with the copy of the old list when a
    // save did not finish.
    std::optional<BookmarkFile> ReadNow();
    // Applies this copy's own changes to the file read now.
    void TakeFile(BookmarkFile now);
    void Save();
    // Takes add.dat's lock, keeping the windows painted while another copy holds it.
    void Lock(std::optional<toolkit::FileLock>& lock);
    std::string CopyPath() const;
    bool CopyExists() const;

    app::Module& module_;
    toolkit::MenuItemArray& mnuBookMark_Fold_;
    BookmarkPlace place_;
    // The entries as this copy last read them from the file or wrote them to it: what the list
    // holds beyond them was added here, what it lacks of them was deleted here.
    std::vector<std::string> synced_;
    // The copy of the old list made before a write in place is there: a save did not finish,
    // and the file may be damaged. It stays until a save of a list that holds it has finished.
    bool damaged_ = false;
    // The file as this copy last read or wrote it, with the lines that are no favorites, placed
    // among synced_: while its stamp is the same, no other copy has saved since, and it need not
    // be read again.
    std::optional<toolkit::FileStamp> stamp_;
    std::vector<ForeignLine> foreignLines_;
    // Another copy kept the lock past any save's length (stopped, or hung): the saves after it try
    // once, rather than wait as long again, until one gets it.
    bool lockHeld_ = false;
};

}  // namespace favorites
