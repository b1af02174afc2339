#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <map>

#include "host/internal/name_order.h"
#include "host/internal/paths.h"
#include "host/internal/qt_text.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/error.h"
#include "toolkit/host/files.h"
#include "toolkit/window/application.h"
#include "toolkit/window/lists.h"
#include "window/internal/barrier.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

// The program's path of an entry, as bytes: a name that is not UTF-8 has no QString to hold it.
constexpr int kPathRole = Qt::UserRole;

constexpr int kIndentation = 10;
// Of the deepest entry, at least this many pixels (its icon and a first letter or two) stay in
// view; deeper trees indent less.
constexpr int kDeepestShown = 48;

bool IsFolder(const fs::path& host) {
    std::error_code error;
    return fs::is_directory(host, error);
}

// Hidden folders and names the program's paths cannot hold are left out. `error` says why the
// folder could not be read, if it could not.
std::vector<std::string> SubfolderNames(const fs::path& host, std::error_code& error) {
    std::vector<std::string> names;
    for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name.find('\\') != std::string::npos) continue;
        std::error_code ignored;
        if (it->is_directory(ignored)) names.push_back(std::move(name));
    }
    SortNames(names);
    return names;
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

class FolderTree : public QTreeWidget {
  public:
    FolderTree() {
        setHeaderHidden(true);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setIndentation(kIndentation);
        setColumnCount(1);
        // Every level is open at all times, so the arrows would only mislead.
        setStyleSheet("QTreeView::branch { image: none; border-image: none; }");
    }

    // Qt selects an entry by keys at the point in its middle; an entry indented past the right
    // edge has no such point, and the key then clears the selection instead (the next one starts
    // over at the top). So a deep tree indents each level less, to keep its last level in view.
    void FitIndentation(int levels) {
        const int width = this->width() - 2 * frameWidth() -
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int fitting = levels > 0 ? (width - kDeepestShown) / levels : kIndentation;
        setIndentation(std::clamp(fitting, 0, kIndentation));
    }

  protected:
    // A click below the last entry takes the focus and leaves the current folder selected, as
    // on Windows; Qt would clear the selection.
    void mousePressEvent(QMouseEvent* event) override {
        if (indexAt(event->position().toPoint()).isValid()) {
            QTreeWidget::mousePressEvent(event);
            return;
        }
        event->accept();
        setFocus(Qt::MouseFocusReason);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (indexAt(event->position().toPoint()).isValid()) {
            QTreeWidget::mouseReleaseEvent(event);
            return;
        }
        event->accept();
    }

    // The whole name of an entry that is cut.
    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect shown = visualRect(index).intersected(viewport()->rect());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        if (index.isValid() && itemDelegate()->sizeHint(option, index).width() > shown.width()) {
            QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), shown);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
};

}  // namespace

struct FolderList::Impl {
    FolderTree* tree = nullptr;
    std::string path;
    std::map<char, std::string> lastFolderOfDrive;

    // The folder a text names, or an Error with the reason it cannot be entered.
    std::string Resolve(const std::string& text) {
        const auto parsed = paths::Parse(text);
        if (!parsed.letter) throw Error("パスが見つかりません。");
        const auto root = Drives().Root(parsed.letter);
        if (!root || !IsFolder(*root)) throw Error("デバイスが準備されていません。");
        if (parsed.path) {
            if (!IsFolder(HostPath(*parsed.path))) throw Error("パスが見つかりません。");
            return *parsed.path;
        }
        // A drive alone goes to the folder last shown on it, or the nearest one still there.
        std::string folder = std::string(1, parsed.letter) + ":\\";
        const auto last = lastFolderOfDrive.find(parsed.letter);
        if (last != lastFolderOfDrive.end()) folder = last->second;
        while (!paths::IsRoot(folder) && !IsFolder(HostPath(folder)))
            folder = paths::Parent(folder);
        return folder;
    }

    // Lists the folder anew; false when it could not list it all. A folder whose drive has left
    // the table lists nothing, and one that cannot be read lists no subfolders; either way the
    // reason goes to `why`, never as an Error.
    bool Fill(std::string* why = nullptr) {
        tree->clear();
        const auto host = Drives().ToHost(path);
        if (!host) {
            if (why) *why = "デバイスが準備されていません。";
            return false;
        }
        const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
        std::vector<std::string> chain;
        for (std::string p = path;; p = paths::Parent(p)) {
            chain.push_back(p);
            if (paths::IsRoot(p)) break;
        }
        std::reverse(chain.begin(), chain.end());
        tree->FitIndentation(static_cast<int>(chain.size()));
        QTreeWidgetItem* parent = nullptr;
        for (const auto& folder : chain) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
            item->setText(0, ToShownName(paths::LastName(folder)));
            item->setIcon(0, open);
            item->setData(0, kPathRole, Bytes(folder));
            parent = item;
        }
        const std::string prefix = paths::IsRoot(path) ? path : path + "\\";
        std::error_code error;
        for (const std::string& name : SubfolderNames(*host, error)) {
            auto* item = new QTreeWidgetItem(parent);
            item->setText(0, ToShownName(name));
            item->setIcon(0, closed);
            item->setData(0, kPathRole, Bytes(prefix + name));
        }
        tree->expandAll();
        const QSignalBlocker block(tree);
        tree->setCurrentItem(parent);
        tree->scrollToItem(parent);
        if (!error) return true;
        if (why) *why = DescribeError(error.value());
        return false;
    }
};

FolderList::FolderList(Container& parent, const Twips& place)
    : Control(parent, new FolderTree, place), impl_(std::make_unique<Impl>()) {
    impl_->tree = static_cast<FolderTree*>(Widget());
    try {
        impl_->path = impl_->Resolve(Drives().StartFolder());
    } catch (const Error&) {
        impl_->path = impl_->Resolve("C:\\");
    }
    impl_->lastFolderOfDrive[impl_->path[0]] = impl_->path;
    impl_->Fill();  // before the window shows: a start folder that cannot be read is empty
    QObject::connect(impl_->tree, &QTreeWidget::itemActivated, [this](QTreeWidgetItem* item) {
        CallHandler([this, item] {
            const QByteArray bytes = item->data(0, kPathRole).toByteArray();
            const std::string target(bytes.constData(), static_cast<size_t>(bytes.size()));
            // Choosing the folder shown reads it anew: it may have changed, or become unreadable.
            try {
                Enter(target, target == impl_->path);
            } catch (const Error& error) {
                // Removed since it was listed, or its drive is gone: say so and show what is
                // there now. When that is nothing, whoever follows the list reads it anew too.
                MsgBox("エラー\r\n" + error.Description(), MessageIcon::Critical);
                if (!impl_->Fill() && OnChange) OnChange();
            }
        });
    });
}

FolderList::~FolderList() = default;

std::string FolderList::Path() const { return impl_->path; }

void FolderList::SetPath(const std::string& path) { Enter(path, false); }

void FolderList::Enter(const std::string& path, bool again) {
    const std::string folder = impl_->Resolve(path);
    const bool changed = folder != impl_->path;
    impl_->path = folder;
    impl_->lastFolderOfDrive[folder[0]] = folder;
    std::string why;
    const bool listed = impl_->Fill(&why);
    if ((changed || again) && OnChange) OnChange();
    // Entered all the same, so that the lists show where the user is; it lists nothing.
    if (!listed) MsgBox("エラー\r\n" + why, MessageIcon::Critical);
}

}  // namespace toolkit
