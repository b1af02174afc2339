#!/usr/bin/python3
"""Prints the program's windows as a screen reader reads them over AT-SPI, one line for each
object: depth, role, name, description, states and, for a value, the value; or exits 1 while
the program is not on the bus. Argument: the application's name."""
import sys

import pyatspi

STATES = {pyatspi.STATE_MODAL: "modal", pyatspi.STATE_FOCUSED: "focused",
          pyatspi.STATE_ACTIVE: "active", pyatspi.STATE_SHOWING: "showing"}


def value_of(accessible):
    try:
        return "value=%g" % accessible.queryValue().currentValue
    except NotImplementedError:
        return ""


def walk(accessible, depth):
    states = accessible.getState()
    shown = ",".join(name for state, name in STATES.items() if states.contains(state))
    print("%d|%s|%s|%s|%s|%s" % (depth, accessible.getRoleName(), accessible.name,
                                 accessible.description, shown, value_of(accessible)))
    for child in accessible:
        if child is not None:
            walk(child, depth + 1)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == sys.argv[1]:
            for window in application:
                if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                    walk(window, 0)
            return 0
    return 1


sys.exit(main())
