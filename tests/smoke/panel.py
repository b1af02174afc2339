#!/usr/bin/python3
"""A desktop panel for the smoke scenarios: a dock window along the top of the screen that
reserves its height with a strut, as a taskbar does. Runs until it is killed."""
import sys

from Xlib import X, Xatom, Xutil, display

HEIGHT = int(sys.argv[1]) if len(sys.argv) > 1 else 30

d = display.Display()
screen = d.screen()
width = screen.width_in_pixels
panel = screen.root.create_window(
    0, 0, width, HEIGHT, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
    background_pixel=0x404040, event_mask=X.ExposureMask)
panel.set_wm_name("panel")
# Without a position of its own the window manager would place it like any new window.
panel.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize | Xutil.PMinSize | Xutil.PMaxSize,
                          x=0, y=0, width=width, height=HEIGHT, min_width=width,
                          min_height=HEIGHT, max_width=width, max_height=HEIGHT)
atom = d.intern_atom
panel.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                      [atom("_NET_WM_WINDOW_TYPE_DOCK")])
panel.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, [0, 0, HEIGHT, 0])
# left, right, top, bottom, then the start and end of each edge's span
panel.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                      [0, 0, HEIGHT, 0, 0, 0, 0, 0, 0, width - 1, 0, 0])
panel.map()
d.flush()
while True:
    d.next_event()
