#include "toolkit/host/text.h"

#include <QStringDecoder>

#include "host/internal/qt_text.h"
#include "toolkit/host/ansi.h"
#include "toolkit/host/error.h"

namespace toolkit {

namespace {

// UTF-8, with U+FFFD for each byte that is no character; `clean` tells whether there was none.
QString FromUtf8(std::string_view bytes, bool& clean) {
    // A leading U+FEFF is part of a name, not a mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clean = !utf8.hasError();
    return text;
}

QString ShownName(std::string_view name) {
    bool clean = false;
    QString text = FromUtf8(name, clean);
    if (clean) return text;
    try {
        if (const AnsiText ansi = FromAnsi(name); ansi.Valid()) {
            return QString::fromStdString(ansi.text);
        }
    } catch (const Error&) {
        // No code page 932 table on this system: the marks will do.
    }
    return text;
}

}  // namespace

QString ToQString(const std::string& text) {
    bool clean = false;
    QString shown = FromUtf8(text, clean);
    if (clean) return shown;
    // Each name of a path may come from another disk: decode them one by one.
    shown.clear();
    const std::string_view whole = text;
    size_t start = 0;
    for (;;) {
        const size_t end = whole.find('\\', start);
        shown += ShownName(whole.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        shown += QLatin1Char('\\');
        start = end + 1;
    }
    return shown;
}

QString ToShownName(const std::string& name) {
    QString shown = ToQString(name);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    }
    return shown;
}

int TextLength(const std::string& text) { return static_cast<int>(ToQString(text).size()); }

std::string TextLeft(const std::string& text, int count) {
    const QString qtext = ToQString(text);
    if (count >= qtext.size()) {
        return text;
    }
    if (count <= 0) {
        return {};
    }
    if (qtext.at(count - 1).isHighSurrogate()) {
        --count;
    }
    return FromQString(qtext.left(count));
}

}  // namespace toolkit
