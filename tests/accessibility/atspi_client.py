# Finding the host program and its parts on the accessibility bus.
import sys
import time

import pyatspi
from gi.repository import GLib

HOST = "accessible_client_host"
PATIENCE_SECONDS = 20


def application():
    """The host program's application object, once it is on the bus."""
    deadline = time.monotonic() + PATIENCE_SECONDS
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == HOST:
                return app
        time.sleep(0.1)
    fail("the program never appeared on the accessibility bus")


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def path_of(node):
    parts = []
    while node is not None and node.getRoleName() != "application":
        parts.append("%s[%s]" % (node.getRoleName(), node.name))
        node = node.parent
    return " / ".join(reversed(parts))


def find(app, name, role=None):
    for node in descendants(app):
        if node.name == name and (role is None or node.getRoleName() == role):
            return node
    fail("nothing named %r on the bus" % name)


def wait_for(condition, what, seconds=PATIENCE_SECONDS):
    """Delivers the bus's events to their listeners until the condition holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        if condition():
            return
        time.sleep(0.02)
    fail(what)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)
