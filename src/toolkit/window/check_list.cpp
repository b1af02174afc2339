/*
 * Shows a list of entries with a check box each and reports a change of mark through OnItemCheck.
 * The marks are held twice, in the Qt items and in a vector with one entry per row, and it is the
 * vector that callers read and that bounds the index. The user's changes arrive through Qt's
 * itemChanged; the program's own are made with signals blocked and reported directly.
 */
#include <QListWidget>

#include "host/internal/qt_text.h"
#include "toolkit/host/error.h"
#include "toolkit/window/lists.h"
#include "window/internal/barrier.h"

namespace toolkit {

struct CheckList::Impl {
    QListWidget* list = nullptr;
    std::vector<bool> marks;  // as last reported, to tell a change of mark from other changes
};

CheckList::CheckList(Container& parent, const Twips& place)
    : Control(parent, new QListWidget, place), impl_(std::make_unique<Impl>()) {
    impl_->list = static_cast<QListWidget*>(Widget());
    QObject::connect(impl_->list, &QListWidget::itemChanged, [this](QListWidgetItem* item) {
        CallHandler([this, item] {
            const int index = impl_->list->row(item);
            if (index < 0 || index >= ListCount()) return;
            const bool checked = item->checkState() == Qt::Checked;
            if (impl_->marks[static_cast<size_t>(index)] == checked) return;
            // Stored before the handler runs, so that Checked(index) called from it gives the new
            // mark.
            impl_->marks[static_cast<size_t>(index)] = checked;
            if (OnItemCheck) OnItemCheck(index);
        });
    });
}

CheckList::~CheckList() = default;

void CheckList::Clear() {
    const QSignalBlocker block(impl_->list);
    impl_->list->clear();
    impl_->marks.clear();
}

void CheckList::AddItem(const std::string& text) {
    const QSignalBlocker block(impl_->list);
    auto* item = new QListWidgetItem(ToQString(text), impl_->list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    impl_->marks.push_back(false);
}

int CheckList::ListCount() const { return static_cast<int>(impl_->marks.size()); }

std::string CheckList::List(int index) const {
    if (index < 0 || index >= ListCount()) throw Error("インデックスが有効範囲にありません。");
    return FromQString(impl_->list->item(index)->text());
}

bool CheckList::Checked(int index) const {
    if (index < 0 || index >= ListCount()) throw Error("インデックスが有効範囲にありません。");
    return impl_->marks[static_cast<size_t>(index)];
}

// Setting the mark an entry already has raises nothing. OnItemCheck runs here outside CallHandler,
// so what it throws reaches the caller.
void CheckList::SetChecked(int index, bool checked) {
    if (index < 0 || index >= ListCount()) throw Error("インデックスが有効範囲にありません。");
    if (impl_->marks[static_cast<size_t>(index)] == checked) return;
    {
        // Unblocked, itemChanged would report the change first and the call below would report it
        // again.
        const QSignalBlocker block(impl_->list);
        impl_->list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    impl_->marks[static_cast<size_t>(index)] = checked;
    if (OnItemCheck) OnItemCheck(index);
}

}  // namespace toolkit
