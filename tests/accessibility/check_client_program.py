# The client program started for real: its window and controls reach a screen reader, with
# everything its start-up does before and beside the window.
import atspi_client as bus

bus.HOST = "Vexto"
app = bus.application()
for name, role in (("Eldrakar Vexto", "frame"), ("Spielausgabe", None), ("Befehlseingabe", None)):
    bus.find(app, name, role)
print("PASS")
