#include "favorites/bookmarks.h"

#include <algorithm>

#include "favorites/bookmark_file.h"
#include "toolkit/host/error.h"
#include "toolkit/host/file_lock.h"
#include "toolkit/host/files.h"
#include "toolkit/window/application.h"

namespace favorites {

namespace {
const char* const kNotSaved = "お気に入りを保存できませんでした。";
const char* const kNowhere =
    "実行ファイルのフォルダもユーザーの設定フォルダも、このプログラムのパスでは表せません。";
const char* const kCopyName = "add.dat.bak";
const char* const kMayBeDamaged = "このファイルは壊れている可能性があります。";
const char* const kCopyLeft = "書き込む前の一覧のコピーを次の場所に残しました。";
const char* const kUnfinished = "お気に入りの前回の保存が終わっていません。";
const char* const kReadTheCopy =
    "書き込む前の一覧のコピーも読み込みました。\r\n"
    "コピーは次の保存が終わるまで次の場所に残ります。";

// The hourglass while a large list is read and written.
class Hourglass {
  public:
    Hourglass() { toolkit::SetScreenMousePointer(toolkit::MousePointer::Hourglass); }
    ~Hourglass() { toolkit::SetScreenMousePointer(toolkit::MousePointer::Default); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};
}  // namespace

BookMarks::BookMarks(app::Module& module, toolkit::MenuItemArray& mnuBookMark_Fold,
                     BookmarkPlace place)
    : module_(module), mnuBookMark_Fold_(mnuBookMark_Fold), place_(std::move(place)) {}

std::string BookMarks::FilePath() const {
    if (place_.folder.empty()) return {};
    return app::JoinFolder(place_.folder) + kFileName;
}

std::string BookMarks::CopyPath() const {
    return place_.copyFolder ? app::JoinFolder(*place_.copyFolder) + kCopyName : std::string();
}

void BookMarks::ShowItem(int index) {
    mnuBookMark_Fold_.Load(index);
    mnuBookMark_Fold_[index].SetCaption(module_.colBookMark.Item(index));
    mnuBookMark_Fold_[index].SetVisible(true);
    // The model item is hidden, and the toolkit's copy of a hidden item comes out disabled.
    mnuBookMark_Fold_[index].SetEnabled(true);
}

std::optional<std::string> BookMarks::ReadFile() const {
    std::optional<std::string> bytes = toolkit::ReadWholeFile(FilePath());
    if (!bytes && place_.startingFolder) {
        // Only a starting point: when it cannot be read, the list starts empty.
        try {
            bytes = toolkit::ReadWholeFile(app::JoinFolder(*place_.startingFolder) + kFileName);
        } catch (const toolkit::Error&) {
        }
    }
    return bytes;
}

bool BookMarks::CopyExists() const {
    return !CopyPath().empty() && toolkit::StampOf(CopyPath()).has_value();
}

std::optional<BookmarkFile> BookMarks::ReadNow() {
    std::optional<std::string> bytes = ReadFile();
    std::optional<std::string> kept;
    if (!CopyPath().empty()) {
        try {
            kept = toolkit::ReadWholeFile(CopyPath());
        } catch (const toolkit::Error&) {
            // Unreadable, it is no list: the file is all there is.
        }
    }
    damaged_ = kept.has_value();
    if (kept) return RecoverBookmarks(*kept, bytes.value_or(std::string()));
    if (!bytes) return std::nullopt;
    return ParseBookmarks(*bytes);
}

void BookMarks::TakeFile(BookmarkFile now) {
    module_.colBookMark = MergeBookmarks(now.entries, synced_, module_.colBookMark);
    synced_.assign(now.entries.begin(), now.entries.end());
    foreignLines_ = std::move(now.foreignLines);
}

void BookMarks::LoadBookMarks() {
    if (place_.folder.empty()) return;
    std::optional<BookmarkFile> file;
    // Taken first: a save by another copy after it makes the next save read the file again.
    const std::optional<toolkit::FileStamp> stamp = toolkit::StampOf(FilePath());
    try {
        file = ReadNow();
    } catch (const toolkit::Error&) {
        // Saving reads it again, and writes nothing over a file it cannot read.
        return;
    }
    if (!file) return;  // the first run
    {
        const Hourglass hourglass;
        for (const std::string& entry : file->entries) {
            // Each item follows its entry at once, so list and menu agree after every line.
            if (module_.colBookMark.Add(entry, entry)) ShowItem(module_.colBookMark.Count());
        }
        synced_.assign(module_.colBookMark.begin(), module_.colBookMark.end());
        foreignLines_ = std::move(file->foreignLines);
        stamp_ = stamp;
    }
    if (damaged_) {
        toolkit::MsgBox(std::string(kUnfinished) + "\r\n" + FilePath() + "\r\n" + kMayBeDamaged +
                            "\r\n" + kReadTheCopy + "\r\n" + CopyPath(),
                        toolkit::MessageIcon::Warning);
    }
}

void BookMarks::Lock(std::optional<toolkit::FileLock>& lock) {
    try {
        lock.emplace(FilePath(),
                     lockHeld_ ? std::chrono::milliseconds(0) : toolkit::FileLock::kPatience,
                     [] { toolkit::KeepWindowsPainted(); });
    } catch (const toolkit::LockHeld&) {
        lockHeld_ = true;
        throw;
    }
    lockHeld_ = false;
}

void BookMarks::Save() {
    if (place_.userFolder) toolkit::CreateFolders(place_.folder);
    std::optional<toolkit::FileLock> lock;
    Lock(lock);
    // What is there now, another copy's saves included; a file that cannot be read is not
    // written over by a list that lacks its entries. While nobody saved since, the file holds
    // what this copy last had.
    const std::optional<toolkit::FileStamp> stamp = toolkit::StampOf(FilePath());
    if (damaged_ || CopyExists() || !stamp || stamp != stamp_) {
        stamp_.reset();
        std::optional<BookmarkFile> now = ReadNow();
        TakeFile(now ? std::move(*now) : BookmarkFile{});
    }
    PlaceForeignLines(synced_, foreignLines_, module_.colBookMark);
    try {
        toolkit::ReplaceFile(FilePath(), FormatBookmarks(module_.colBookMark, foreignLines_),
                             CopyPath());
    } catch (const toolkit::Error&) {
        // The lines are placed among the list, which the file does not hold: the next save reads
        // the file again.
        stamp_.reset();
        throw;
    }
    synced_.assign(module_.colBookMark.begin(), module_.colBookMark.end());
    stamp_ = toolkit::StampOf(FilePath());
    damaged_ = false;
}

void BookMarks::ReadChanges() {
    if (place_.folder.empty()) return;
    try {
        const Hourglass hourglass;
        std::optional<toolkit::FileLock> lock;
        Lock(lock);
        const std::optional<toolkit::FileStamp> stamp = toolkit::StampOf(FilePath());
        if (!damaged_ && !CopyExists() && stamp && stamp == stamp_) return;
        std::optional<BookmarkFile> now = ReadNow();
        if (!now) return;  // no file: nothing was saved to take
        TakeFile(std::move(*now));
        stamp_ = stamp;
    } catch (const toolkit::Error&) {
        return;
    }
    UpdateBookMarkMenu();
}

void BookMarks::SaveBookMarks() {
    if (place_.folder.empty()) {
        UpdateBookMarkMenu();
        // Said only where something would be lost.
        if (!std::equal(synced_.begin(), synced_.end(), module_.colBookMark.begin(),
                        module_.colBookMark.end())) {
            toolkit::MsgBox(std::string(kNotSaved) + "\r\n" + kNowhere,
                            toolkit::MessageIcon::Warning);
        }
        return;
    }
    std::string failure;
    {
        const Hourglass hourglass;
        try {
            Save();
        } catch (const toolkit::Error& error) {
            failure = std::string(kNotSaved) + "\r\n" + FilePath() + "\r\n" + error.Description();
            const auto* damaged = dynamic_cast<const toolkit::DamagedFile*>(&error);
            if (damaged && !damaged->Copy().empty()) damaged_ = true;
            // Said at each failure until a save finishes: the file stays as the failure left it.
            if (damaged != nullptr || damaged_) failure += "\r\n" + std::string(kMayBeDamaged);
            if (damaged_) failure += "\r\n" + std::string(kCopyLeft) + "\r\n" + CopyPath();
        }
        UpdateBookMarkMenu();
    }
    if (!failure.empty()) toolkit::MsgBox(failure, toolkit::MessageIcon::Warning);
}

void BookMarks::ClearBookMarkMenu() {
    const int n = mnuBookMark_Fold_.UBound();
    for (int i = 1; i <= n; ++i) mnuBookMark_Fold_.Unload(i);
}

void BookMarks::FillBookMarkMenu() {
    const int n = module_.colBookMark.Count();
    for (int i = 1; i <= n; ++i) ShowItem(i);
}

void BookMarks::UpdateBookMarkMenu() {
    const int n = module_.colBookMark.Count();
    const int shown = mnuBookMark_Fold_.UBound();
    for (int i = shown; i > n; --i) mnuBookMark_Fold_.Unload(i);
    for (int i = 1; i <= std::min(n, shown); ++i) {
        const std::string& entry = module_.colBookMark.Item(i);
        if (mnuBookMark_Fold_[i].Caption() != entry) mnuBookMark_Fold_[i].SetCaption(entry);
    }
    for (int i = shown + 1; i <= n; ++i) ShowItem(i);
}

}  // namespace favorites
