#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <QFont>
#include <QStringList>

namespace toolkit {

// The families the interface asks for, in order: the Latin one, whose metrics the fixed layout is
// made for, then the Japanese font that draws what the Latin one lacks.
QStringList InterfaceFontFamilies();
// The font of every window and control, the same in every locale.
QFont InterfaceFont();

}  // namespace toolkit
