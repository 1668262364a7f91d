# Reading mode as a screen reader follows it: keys typed on the display move the focus into the
# console and its caret over the bus, and Escape gives the focus back to the command box. On
# entry the focus comes first and the caret after it, so a screen reader says the console and
# then the line at the caret.
import subprocess

import pyatspi

import atspi_client
from atspi_client import focused, wait_for


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


heard = []


def listen(event):
    if event.source == console:
        heard.append((event.type, event.detail1))


app = atspi_client.application()
console = atspi_client.find(app, "Spielausgabe")
command_box = atspi_client.find(app, "Befehlseingabe", "combo box")
text = console.queryText()
all_text = text.getText(0, -1)
newest = all_text.rstrip("\n").rsplit("\n", 1)[-1]
before_newest = all_text.rstrip("\n").rsplit("\n", 2)[-2]

window = subprocess.run(["xdotool", "search", "--name", "^Eldrakar Vexto$"], check=True,
                        capture_output=True, text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
wait_for(lambda: focused(command_box) or any(focused(c) for c in command_box),
         "the command box never had the focus")

pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused",
                                       "object:text-caret-moved")
keys("ctrl+shift+l")
wait_for(lambda: focused(console), "Ctrl+Shift+L did not move the focus into the console")
line = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
if line[0] != newest:
    atspi_client.fail("the caret is on %r, not on the newest line %r" % (line[0], newest))
wait_for(lambda: ("object:text-caret-moved", text.caretOffset) in heard,
         "no caret event for the caret's place on entry: %r" % heard)
entered = [e for e in heard if e[0] == "object:state-changed:focused" and e[1] == 1]
if not entered or heard.index(entered[0]) > heard.index(("object:text-caret-moved", text.caretOffset)):
    atspi_client.fail("the caret moved before the console had the focus: %r" % heard)

keys("Up")
wait_for(lambda: text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
         .startswith(before_newest[:20]), "Up did not move the caret a line up")
keys("End")
caret = text.caretOffset
if all_text[caret - 1] != before_newest[-1]:
    atspi_client.fail("End left the caret at %d, not after %r" % (caret, before_newest))

keys("Escape")
wait_for(lambda: not focused(console), "Escape did not leave reading mode")
print("reading mode followed over the bus")
