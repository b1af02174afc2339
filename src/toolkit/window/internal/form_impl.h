#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// A form's inside, shared by the files that each do one of its jobs: its life and its keys
// (form.cpp), its inner area, title bar and menu bar (form_layout.cpp) and the full screen
// (form_full_screen.cpp).

#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSize>
#include <memory>

#include "toolkit/window/form.h"
#include "window/internal/form_window.h"

namespace toolkit {

struct Form::Impl {
    FormStyle style;
    std::unique_ptr<FormWindow> window;
    ClientArea* client = nullptr;
    QMenuBar* menuBar = nullptr;
    bool loaded = false;
    bool shownOnce = false;
    QPointer<QEventLoop> modalLoop;
    Picture icon;
    MousePointer pointer = MousePointer::Default;
    std::unique_ptr<QShortcut> enter;
    std::unique_ptr<QShortcut> enterPad;
    std::unique_ptr<QShortcut> escape;
    int innerWidth = 0;
    int innerHeight = 0;
    std::unique_ptr<ScreenCentring> centring;

    bool FullScreen() const {
        return style.border == BorderStyle::None && style.windowState == WindowState::Maximized;
    }

    // form_layout.cpp
    int MenuHeight() const;
    int TitleHeight() const;
    void Arrange();

    // form_full_screen.cpp
    QScreen* Screen();
    QSize ScreenPixels();
    void ShowFullScreen();

    // form.cpp
    void SetOwner();
    void RunModal();
};

}  // namespace toolkit
