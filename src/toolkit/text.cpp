/*
 * Counts and cuts UTF-8 text in UTF-16 units by way of QString.
 */
#include "toolkit/text.h"

#include "toolkit/qt_text.h"

namespace toolkit {

int TextLength(const std::string& text) { return static_cast<int>(ToQString(text).size()); }

std::string TextLeft(const std::string& text, int count) {
    const QString qtext = ToQString(text);
    if (count >= qtext.size()) {
        return text;
    }
    if (count <= 0) {
        return {};
    }
    // An emoji takes two units: cutting one after its first unit drops it whole.
    if (qtext.at(count - 1).isHighSurrogate()) {
        --count;
    }
    return FromQString(qtext.left(count));
}

}  // namespace toolkit
