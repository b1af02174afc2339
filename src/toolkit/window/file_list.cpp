#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <filesystem>

#include "host/internal/name_order.h"
#include "host/internal/qt_text.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/error.h"
#include "toolkit/window/lists.h"
#include "window/internal/barrier.h"
#include "window/internal/focus_mark.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

bool WildcardMatch(const QString& pattern, const QString& name) {
    // Iterative match of '*' and '?', remembering the last star to retry from.
    qsizetype p = 0, n = 0, star = -1, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Tells a selection the mouse made from one the keys made, so that a press that moves the
// selection raises one Click, not a second one at its release.
class PressWatch : public QObject {
  public:
    bool down = false;
    bool moved = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            down = true;
            moved = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            down = false;  // moved stays for the click that the release may bring
        }
        return false;
    }
};

// Focus alone picks no entry: Qt makes the first row current when the list takes the focus with
// none current, and a new current row is what raises Click. Only the user's own pick (a click,
// an arrow key, a typed letter) may do that, so the row Qt chose is let go again.
class FileListWidget : public QListWidget {
  protected:
    void focusInEvent(QFocusEvent* event) override {
        const bool none = !currentIndex().isValid();
        {
            const QSignalBlocker block(selectionModel());
            QListWidget::focusInEvent(event);
            if (none) selectionModel()->clearCurrentIndex();
        }
        viewport()->update();
    }

    // With nothing picked yet the keys start at the top, where the focus mark stands: End goes
    // to the last entry and Page Down a page down, where Qt would pick the first for any key.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (currentIndex().isValid() || count() == 0) {
            return QListWidget::moveCursor(action, modifiers);
        }
        const QModelIndex first = model()->index(0, 0);
        if (action == MoveEnd) return model()->index(count() - 1, 0);
        if (action != MovePageDown) return first;
        const QSignalBlocker block(selectionModel());
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        const QModelIndex below = QListWidget::moveCursor(action, modifiers);
        selectionModel()->clearCurrentIndex();
        return below;
    }

    // The focus shows on the first entry while none is picked, as it does on Windows.
    void paintEvent(QPaintEvent* event) override {
        QListWidget::paintEvent(event);
        if (!hasFocus() || currentIndex().isValid() || count() == 0) return;
        QPainter painter(viewport());
        DrawFocusMark(painter, this, visualRect(model()->index(0, 0)));
    }
};

}  // namespace

struct FileList::Impl {
    QListWidget* list = nullptr;
    std::string path;
    QString pattern;
    std::vector<std::string> names;
    int index = -1;
    PressWatch press;

    void Read() {
        names.clear();
        const QStringList wildcards = pattern.toCaseFolded().split(';', Qt::SkipEmptyParts);
        std::error_code error;
        const auto host = Drives().ToHost(path);
        if (host) {
            for (fs::directory_iterator it(*host, error), end; !error && it != end;
                 it.increment(error)) {
                const std::string name = it->path().filename().string();
                if (name.empty() || name[0] == '.' || name.find('\\') != std::string::npos)
                    continue;
                std::error_code ignored;
                if (!it->is_regular_file(ignored)) continue;
                const QString folded = ToQString(name).toCaseFolded();
                if (std::any_of(wildcards.begin(), wildcards.end(), [&](const QString& w) {
                        return WildcardMatch(w.trimmed(), folded);
                    })) {
                    names.push_back(name);
                }
            }
        }
        SortNames(names);
        const QSignalBlocker block(list);
        list->clear();
        for (const auto& name : names) list->addItem(ToShownName(name));
        index = -1;
    }
};

FileList::FileList(Container& parent, const Twips& place)
    : Control(parent, new FileListWidget, place), impl_(std::make_unique<Impl>()) {
    impl_->list = static_cast<QListWidget*>(Widget());
    impl_->list->viewport()->installEventFilter(&impl_->press);
    impl_->pattern = "*.*";
    QObject::connect(impl_->list, &QListWidget::currentRowChanged, [this](int row) {
        if (row < 0) return;
        impl_->index = row;
        impl_->press.moved = impl_->press.down;
        CallHandler([this] {
            if (OnClick) OnClick();
        });
    });
    // A click on the entry already selected opens it again.
    QObject::connect(impl_->list, &QListWidget::itemClicked, [this](QListWidgetItem* item) {
        const bool moved = impl_->press.moved;
        impl_->press.moved = false;
        if (moved) return;
        impl_->index = impl_->list->row(item);
        CallHandler([this] {
            if (OnClick) OnClick();
        });
    });
}

FileList::~FileList() = default;

void FileList::SetPattern(const std::string& pattern) {
    impl_->pattern = ToQString(pattern);
    if (!impl_->path.empty()) impl_->Read();
}
std::string FileList::Pattern() const { return FromQString(impl_->pattern); }
std::string FileList::Path() const { return impl_->path; }

void FileList::SetPath(const std::string& path) {
    impl_->path = path;
    impl_->Read();
}

int FileList::ListCount() const { return static_cast<int>(impl_->names.size()); }

std::string FileList::List(int index) const {
    if (index < 0 || index >= ListCount()) return {};
    return impl_->names[static_cast<size_t>(index)];
}

int FileList::ListIndex() const { return impl_->index; }

void FileList::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) throw Error("プロパティの値が不正です。");
    impl_->index = index;
    {
        const QSignalBlocker block(impl_->list);
        impl_->list->setCurrentRow(index);
    }
    if (index >= 0 && OnClick) OnClick();
}

}  // namespace toolkit
