#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// A form's inside, shared by the files that each do one of its jobs: its life (form.cpp), its
// inner area, title bar and menu bar (form_layout.cpp), its frame and centring (form_frame.cpp),
// the full screen (form_full_screen.cpp) and its keys (form_keys.cpp).

#include <QEventLoop>
#include <QMargins>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSize>
#include <memory>

#include "form_window.h"
#include "toolkit/window/form.h"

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
    bool centring = false;  // until the window manager has framed the window
    QMargins frame;         // as the window manager last framed this window
    QMargins centredWith;
    QPointer<QScreen> centreOn;
    std::unique_ptr<WindowEvents> frameWatch;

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

    // form_frame.cpp
    void Centre();
    void Framed();
    void WatchFrame();

    // form.cpp
    void SetOwner();
    void RunModal();
};

}  // namespace toolkit
