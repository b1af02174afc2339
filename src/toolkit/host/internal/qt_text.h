#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The program's text to and from Qt's.

#include <QString>
#include <string>

namespace toolkit {

// Text as it is shown. The program's text is UTF-8, except for host names that are not: those
// it keeps as their bytes (so that they open), and they show here name by name as code page 932
// where their bytes are that (files copied from old Windows disks), else with U+FFFD for each
// stray byte. Never turn the result back into a name to open: it is for reading only.
QString ToQString(const std::string& text);
// A file or folder name as a row or a caption shows it: as ToQString, with each control
// character (a line break, a tab) as U+FFFD too, so that the name stays on one line.
QString ToShownName(const std::string& name);
// Text for a button or a menu item to show as it is, where an "&" would mark an access key.
inline QString WithoutAccessKeys(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
inline std::string FromQString(const QString& text) { return text.toStdString(); }

}  // namespace toolkit
