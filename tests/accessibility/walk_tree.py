# Lists the accessibility tree of the running program, with roles and names, for a first look.
import sys
import pyatspi

def walk(node, depth):
    try:
        print("  " * depth + "%s [%s] %r" % (node.getRoleName(), node.name, node.description))
    except Exception as error:
        print("  " * depth + "?", error)
        return
    for child in node:
        if child is not None:
            walk(child, depth + 1)

desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is not None:
        walk(app, 0)
