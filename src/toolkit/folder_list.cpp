/*
 * Shows one folder as a tree: the chain from the drive's root down to it, with its subfolders
 * below. Activating a row calls SetPath, which has Resolve check the target, stores it, rebuilds
 * all rows through Fill and reports a change through OnChange. The current path and the last
 * folder of each drive are updated only after Resolve has succeeded.
 */
#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <map>

#include "toolkit/application.h"
#include "toolkit/drives.h"
#include "toolkit/error.h"
#include "toolkit/lists.h"
#include "toolkit/paths.h"
#include "toolkit/qt_text.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

// Each row keeps its full path in the program's form under this role, since its text is only the
// last name.
constexpr int kPathRole = Qt::UserRole;

// The overload with an error code does not throw, so a missing or unreachable path simply counts
// as no folder.
bool IsFolder(const fs::path& host) {
    std::error_code error;
    return fs::is_directory(host, error);
}

// Subfolders by name with case ignored; hidden ones and names the program's paths cannot
// hold are left out.
std::vector<QString> SubfolderNames(const fs::path& host) {
    std::vector<QString> names;
    std::error_code error;
    // An error ends the listing without an exception, and the names found so far are kept. A
    // folder that cannot be opened gives an empty list.
    for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name.find('\\') != std::string::npos) continue;
        std::error_code ignored;
        // This follows symbolic links, so a link to a folder is listed too.
        if (it->is_directory(ignored)) names.push_back(ToQString(name));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        // Names equal but for case, such as "Abc" and "abc", need this second comparison;
        // otherwise their order could vary with the order in which the directory returns them.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

}  // namespace

struct FolderList::Impl {
    QTreeWidget* tree = nullptr;
    std::string path;
    std::map<char, std::string> lastFolderOfDrive;

    // The folder a text names, or an Error with the reason it cannot be entered.
    std::string Resolve(const std::string& text) {
        // Resolve changes no state, so when it throws the control still holds its previous folder.
        const auto parsed = paths::Parse(text);
        if (!parsed.letter) throw Error("パスが見つかりません。");
        const auto root = Drives().Root(parsed.letter);
        // An unknown letter and a root that is not a folder at the moment, such as a volume since
        // removed, give the same message.
        if (!root || !IsFolder(*root)) throw Error("デバイスが準備されていません。");
        if (parsed.path) {
            if (!IsFolder(HostPath(*parsed.path))) throw Error("パスが見つかりません。");
            return *parsed.path;
        }
        // A drive alone goes to the folder last shown on it, or the nearest one still there.
        std::string folder = std::string(1, parsed.letter) + ":\\";
        const auto last = lastFolderOfDrive.find(parsed.letter);
        // If "D:\a\b" was last shown and is gone, the loop tries "D:\a" and so on upward. The root
        // ends the loop untested, as it was checked above.
        if (last != lastFolderOfDrive.end()) folder = last->second;
        while (!paths::IsRoot(folder) && !IsFolder(HostPath(folder)))
            folder = paths::Parent(folder);
        return folder;
    }

    void Fill() {
        tree->clear();
        const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
        std::vector<std::string> chain;
        // Collects from the folder upward, so "C:\a\b" gives "C:\a\b", "C:\a", "C:\"; the reversal
        // puts the root first, because each row needs its parent to exist.
        for (std::string p = path;; p = paths::Parent(p)) {
            chain.push_back(p);
            if (paths::IsRoot(p)) break;
        }
        std::reverse(chain.begin(), chain.end());
        QTreeWidgetItem* parent = nullptr;
        for (const auto& folder : chain) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
            item->setText(0, ToQString(paths::LastName(folder)));
            item->setIcon(0, open);
            item->setData(0, kPathRole, ToQString(folder));
            parent = item;
        }
        // A root already ends in a backslash; other folders need one before the subfolder's name.
        const std::string prefix = paths::IsRoot(path) ? path : path + "\\";
        for (const QString& name : SubfolderNames(HostPath(path))) {
            auto* item = new QTreeWidgetItem(parent);
            item->setText(0, name);
            item->setIcon(0, closed);
            item->setData(0, kPathRole, ToQString(prefix) + name);
        }
        tree->expandAll();
        // Selecting the row would emit the tree's selection signals as if the user had moved. They
        // stay blocked until Fill returns.
        const QSignalBlocker block(tree);
        tree->setCurrentItem(parent);
        tree->scrollToItem(parent);
    }
};

namespace {
QTreeWidget* MakeTree() {
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    // Fill expands every level, and this keeps the user from collapsing one.
    tree->setItemsExpandable(false);
    tree->setIndentation(10);
    tree->setColumnCount(1);
    // Every level is open at all times, so the arrows would only mislead.
    tree->setStyleSheet("QTreeView::branch { image: none; border-image: none; }");
    return tree;
}
}  // namespace

FolderList::FolderList(Container& parent, const Twips& place)
    : Control(parent, MakeTree(), place), impl_(std::make_unique<Impl>()) {
    impl_->tree = static_cast<QTreeWidget*>(Widget());
    try {
        impl_->path = impl_->Resolve(Drives().StartFolder());
    } catch (const Error&) {
        impl_->path = impl_->Resolve("C:\\");
    }
    impl_->lastFolderOfDrive[impl_->path[0]] = impl_->path;
    impl_->Fill();
    QObject::connect(impl_->tree, &QTreeWidget::itemActivated, [this](QTreeWidgetItem* item) {
        // The path is copied out first, because SetPath rebuilds the tree and deletes this item.
        const std::string target = FromQString(item->data(0, kPathRole).toString());
        try {
            SetPath(target);
        } catch (const Error& error) {
            // Removed since it was listed: say so and show what is there now.
            MsgBox("エラー\r\n" + error.Description(), MessageIcon::Critical);
            impl_->Fill();
        }
    });
}

// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
FolderList::~FolderList() = default;

std::string FolderList::Path() const { return impl_->path; }

void FolderList::SetPath(const std::string& path) {
    const std::string folder = impl_->Resolve(path);
    // Compares the resolved folder, not the text: "D:" while D:\a is shown resolves to D:\a, so
    // the rows are refreshed but OnChange stays silent.
    const bool changed = folder != impl_->path;
    impl_->path = folder;
    impl_->lastFolderOfDrive[folder[0]] = folder;
    impl_->Fill();
    // Called last, so the handler already sees the new Path() and the new rows.
    if (changed && OnChange) OnChange();
}

}  // namespace toolkit
