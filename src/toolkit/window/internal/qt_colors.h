/*
 * Converts colour values to QColor and gives widgets a background from them. System colours are
 * read from the application's palette at the time of the call, so a colour already converted does
 * not follow a later palette change.
 */
#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The program's colour values to Qt's.

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

#include "toolkit/window/geometry.h"

namespace toolkit {

inline QColor ToQColor(Color color) {
    if (color & 0x80000000u) {
        const QPalette palette = QApplication::palette();
        switch (color & 0xFFu) {
            case 0x05:
                return palette.color(QPalette::Base);
            case 0x08:
                return palette.color(QPalette::WindowText);
            case 0x0D:
                return palette.color(QPalette::Highlight);
            case 0x0F:
                return palette.color(QPalette::Button);
            default:
                return palette.color(QPalette::Window);
        }
    }
    // Red is the low byte: kBlue, 0x00FF0000, gives red 0, green 0, blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// Fills the widget with the colour behind whatever it draws.
inline void SetBackground(QWidget* widget, Color color) {
    QPalette palette = widget->palette();
    // Both roles are set because plain widgets fill with Window, text and item views with Base.
    palette.setColor(QPalette::Window, ToQColor(color));
    palette.setColor(QPalette::Base, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
}  // namespace toolkit
