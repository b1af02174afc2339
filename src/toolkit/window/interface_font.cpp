#include "window/internal/interface_font.h"

#include <QFontDatabase>

namespace toolkit {

namespace {

// Left to itself, fontconfig weighs the locale's language into the choice of "Sans Serif": a
// Japanese locale gets a CJK font with a line three pixels taller, which the fixed layout has no
// room for (the access-key underline falls out of the buttons, the file list loses a row), and
// elsewhere the Chinese forms of the shared characters may win.
constexpr const char* kLatinFamily = "DejaVu Sans";
// The Japanese fonts of the package's alternatives, in the same order.
constexpr const char* kJapaneseFamilies[] = {"Noto Sans CJK JP", "IPAPGothic", "IPAexGothic",
                                             "VL PGothic"};
// Qt's own default size on X11, which the layout is measured in.
constexpr int kPointSize = 9;

QString JapaneseFamily() {
    const QStringList installed = QFontDatabase::families(QFontDatabase::Japanese);
    for (const char* family : kJapaneseFamilies) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) {
            return QLatin1String(family);
        }
    }
    return installed.value(0);
}

}  // namespace

QStringList InterfaceFontFamilies() {
    QStringList families{QLatin1String(kLatinFamily)};
    const QString japanese = JapaneseFamily();
    if (!japanese.isEmpty()) families.append(japanese);
    return families;
}

QFont InterfaceFont() {
    QFont font;
    font.setFamilies(InterfaceFontFamilies());
    font.setPointSize(kPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace toolkit
