# The status bar's message as a screen reader's status bar command reads it (Orca reads the
# bar's name and the items on it): the message is the bar's name while there is one.
import atspi_client

app = atspi_client.application()
window = next(c for c in app if c is not None and c.name == "Eldrakar Vexto")
bars = [n for n in atspi_client.descendants(window) if n.getRoleName() == "status bar"]
if len(bars) != 1:
    atspi_client.fail("%d status bars in the main window" % len(bars))
if bars[0].name != "Verbunden zu eldrakar.de":
    atspi_client.fail("the status bar says %r, not its message" % bars[0].name)
print("the status bar says its message")
