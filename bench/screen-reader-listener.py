# Listens on the accessibility bus for what a screen reader such as Orca follows, so the
# client's bridge sends those events during a flood; counts them when it is stopped.
import signal
import sys

import pyatspi

EVENTS = ["object:text-changed:insert", "object:text-changed:delete",
          "object:text-caret-moved", "object:state-changed", "object:children-changed",
          "object:property-change:accessible-name", "focus:", "window:activate"]
seen = {"count": 0}


def heard(event):
    seen["count"] += 1


def stop(*_):
    print("listener heard %d events" % seen["count"], file=sys.stderr)
    pyatspi.Registry.stop()


signal.signal(signal.SIGTERM, stop)
pyatspi.Registry.registerEventListener(heard, *EVENTS)
pyatspi.Registry.start()
