# The client program started for real: its window and controls reach a screen reader, with
# everything its start-up does before and beside the window.
import atspi_client as bus

bus.HOST = "Vexto"
app = bus.application()
for name, role in (("Eldrakar Vexto", "frame"), ("Spielausgabe", None), ("Befehlseingabe", None)):
    bus.find(app, name, role)
# Qt's own texts come from its German catalogue, loaded at start-up: the action keeps its name
# and is described in German.
connect = bus.find(app, "Verbinden", "push button").queryAction()
actions = [(connect.getName(i), connect.getDescription(i)) for i in range(connect.nActions)]
if ("Press", "Aktion auslösen") not in actions:
    bus.fail("the button's actions are %r, not described in German" % actions)
print("PASS")
