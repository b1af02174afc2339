#pragma once

// Inside the toolkit only: the program's UTF-8 text to and from Qt's.

#include <QString>
#include <string>

namespace toolkit {

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQString(const QString& text) { return text.toStdString(); }

}  // namespace toolkit
