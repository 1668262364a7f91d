# A password typed into the masked command box and into the settings dialog's password field,
# as a screen reader hears it: no event, text or name on the bus carries a typed character,
# and both say they are password texts.
import subprocess

import pyatspi

import atspi_client
from atspi_client import focused, wait_for

SECRET = "geheim42"

heard = []


def listen(event):
    data = event.any_data if isinstance(event.any_data, str) else ""
    try:
        name = event.source.name
    except Exception:
        name = ""
    heard.append((event.type, data, name))


def type_secret(window_name, edit):
    window = subprocess.run(["xdotool", "search", "--name", "^%s$" % window_name], check=True,
                            capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    edit.queryComponent().grabFocus()
    wait_for(lambda: focused(edit), "%s never had the focus" % edit.name)
    # Whatever the field held is replaced.
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "40", SECRET], check=True)
    wait_for(lambda: edit.queryText().characterCount == len(SECRET),
               "%s did not take the typed password (%d characters)"
               % (edit.name, edit.queryText().characterCount))


def check_edit(edit, box=None):
    if edit.getRoleName() != "password text":
        atspi_client.fail("%s is a %r, not a password text" % (edit.name, edit.getRoleName()))
    said = {"name": edit.name, "description": edit.description}
    if box is not None:
        said.update({"box name": box.name, "box description": box.description})
    for what, text in said.items():
        if SECRET[:3] in text:
            atspi_client.fail("the %s of %s tells the password: %r" % (what, edit.name, text))
    shown = edit.queryText().getText(0, -1)
    if any(c in shown for c in SECRET):
        atspi_client.fail("the text of %s is %r" % (edit.name, shown))


app = atspi_client.application()
pyatspi.Registry.registerEventListener(listen, "object", "focus", "window")
command_box = atspi_client.find(app, "Befehlseingabe", "combo box")
command_edit = next(c for c in command_box if c is not None and c.name == "Befehlseingabe")
settings_window = next(c for c in app if c is not None and c.name == "Einstellungen")
password = next(n for n in atspi_client.descendants(settings_window) if n.name == "Passwort"
                and n.getRoleName() != "label")

type_secret("Eldrakar Vexto", command_edit)
# The box's own view may have been made anew for the masked input: look again.
command_edit = next(c for c in command_box if c is not None and c.name == "Befehlseingabe")
check_edit(command_edit, command_box)
type_secret("Einstellungen", password)
check_edit(password)

typed = [(kind, data, name) for kind, data, name in heard
         if any(c in data for c in SECRET) and kind.startswith("object:text-changed")]
typed += [(kind, data, name) for kind, data, name in heard if SECRET[:3] in data]
if typed:
    atspi_client.fail("typed characters went over the bus: %r" % typed[:5])
masks = [data for kind, data, name in heard if kind == "object:text-changed:insert"]
if len(masks) < 2 * len(SECRET):
    atspi_client.fail("only %d insert notices for %d typed characters: %r"
                      % (len(masks), 2 * len(SECRET), masks))
print("%d events heard, none with a typed character" % len(heard))
