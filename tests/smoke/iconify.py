#!/usr/bin/python3
"""Iconifies one window as an ICCCM window manager does, for a display that has none: its
WM_STATE becomes IconicState and it is unmapped. Usage: iconify.py WINDOW-ID"""
import sys

from Xlib import X, display

ICONIC_STATE = 3

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1], 0))
wm_state = d.intern_atom("WM_STATE")
window.change_property(wm_state, wm_state, 32, [ICONIC_STATE, X.NONE])
window.unmap()
d.sync()
