#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// Qt's keys as Windows virtual-key codes.

#include <QString>
#include <Qt>

namespace toolkit {

inline int VirtualKeyCode(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 65 to 90 in both
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;  // 48 to 57 in both
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:  // Shift+Tab: the Tab key on Windows
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return 0;
    }
}

// The character a key yields as Windows makes one (its WM_CHAR), or 0 for none. Letters, digits,
// punctuation and Space yield what they type; Enter, Esc, Backspace and Tab their control codes,
// Ctrl with a letter its control code (1 to 26). Alt with a key yields none (a menu key), nor do
// Delete, Insert, Home, End, the page, arrow and function keys and the modifiers, whatever
// text X11 gives them (Delete comes with U+007F).
inline int WindowsCharacter(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (alt && !control) return 0;  // with both, it is AltGr on Windows: a character of its own
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return control ? 10 : 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Backspace:
            return control ? 127 : 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:  // Shift+Tab, which Windows types as a Tab
            return 9;
        case Qt::Key_Space:
            return 32;
        default:
            break;
    }
    if (control && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
        if (key == Qt::Key_BracketLeft) return 27;
        if (key == Qt::Key_Backslash) return 28;
        if (key == Qt::Key_BracketRight) return 29;
        return 0;
    }
    if (text.isEmpty()) return 0;
    const char16_t character = text.at(0).unicode();
    // Keys that move or edit rather than type; X11 still gives some of them a text.
    if (character < 0x20 || character == 0x7F) return 0;
    if (key == Qt::Key_Delete || key == Qt::Key_Insert || VirtualKeyCode(key) >= 112) return 0;
    return character;
}

inline int ShiftState(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

}  // namespace toolkit
