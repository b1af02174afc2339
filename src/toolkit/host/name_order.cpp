/*
 * Builds one collation key per name, sorts indices by those keys, then moves the strings into that
 * order.
 */
#include "host/internal/name_order.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "host/internal/qt_text.h"

namespace toolkit {

namespace {

QCollator NameCollator() {
    QLocale locale = QLocale::system().collation();
    // Qt's C collation ignores the numeric mode; the program's own language does not.
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::Japanese, QLocale::Japan);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

}  // namespace

void SortNames(std::vector<std::string>& names) {
    const QCollator collator = NameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    // The shown text serves only for the key; the names keep their own bytes, and keys[i] stays
    // paired with names[i].
    for (const auto& name : names) keys.push_back(collator.sortKey(ToQString(name)));
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int by = keys[a].compare(keys[b]);
        // "A" and "a" can tie with case ignored; their bytes (65 before 97) then decide.
        return by != 0 ? by < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    // Moving must wait until the sort ends, as its tie-break reads names; each index occurs once,
    // so nothing is moved twice.
    for (size_t i : order) sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

}  // namespace toolkit
