# Every control of the main window and both dialogs has a name a screen reader can say.
import sys

import atspi_client

# Containers and decorations: nothing a player operates or reads by itself.
UNNAMED_ROLES = {"filler", "panel", "separator"}
WINDOWS = ["Eldrakar Vexto", "Einstellungen", "Info"]

app = atspi_client.application()
windows = [child.name for child in app if child is not None]
for title in WINDOWS:
    if title not in windows:
        atspi_client.fail("window %r is not on the bus (only %r)" % (title, windows))

unnamed = []
checked = 0
client_windows = [child for child in app if child is not None and child.name in WINDOWS]
for node in (n for window in client_windows for n in atspi_client.descendants(window)):
    if node.getRoleName() in UNNAMED_ROLES:
        continue
    checked += 1
    if not node.name.strip():
        unnamed.append(atspi_client.path_of(node))

for path in unnamed:
    print("unnamed:", path)
print("%d controls checked, %d unnamed" % (checked, len(unnamed)))
sys.exit(1 if unnamed else 0)
