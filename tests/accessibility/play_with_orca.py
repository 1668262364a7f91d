#!/usr/bin/python3
# A short session played as a blind player plays it, with the real screen reader Orca on this
# display and accessibility bus (run-on-accessibility-bus.sh with "--"), in its laptop layout,
# and a speech-dispatcher of its own whose only voice writes each utterance into a file: the
# greeting, the name prompt, Tab through the connection row, a password typed at the server's
# prompt, reading mode, and walking with the keypad. Then checks what was spoken, Orca and
# Vorlesen alike, and that the password is never among it.
#   VEXTO_CLIENT=<client program> play_with_orca.py
# Exits with 77 (skipped) when Orca, speech-dispatcher, its generic module or xdotool is
# missing, or Orca does not start.
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi

SKIP = 77
PATIENCE_SECONDS = 60
MODULES = "/usr/lib/speech-dispatcher-modules"
PASSWORD = "geheim42"
IAC, WILL, WONT, ECHO = 255, 251, 252, 1

for tool in ("orca", "speech-dispatcher", "xdotool"):
    if shutil.which(tool) is None:
        print("SKIP: %s is missing" % tool)
        sys.exit(SKIP)
if not os.access(os.path.join(MODULES, "sd_generic"), os.X_OK):
    print("SKIP: speech-dispatcher's generic module is missing")
    sys.exit(SKIP)

work = tempfile.mkdtemp()
spoken_file = os.path.join(work, "spoken.txt")
started = []


def start(command, **kwargs):
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               **kwargs)
    started.append(process)
    return process


def finish(status, message):
    print(message)
    for process in reversed(started):
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if os.path.exists(spoken_file):
        print("---- spoken:")
        print(open(spoken_file, encoding="utf-8").read())
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(status)


def spoken():
    try:
        with open(spoken_file, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def wait_for(condition, what, status=1):
    deadline = time.monotonic() + PATIENCE_SECONDS
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    finish(status, ("SKIP: " if status == SKIP else "FAIL: ") + what)


heard_up_to = 0


def heard(text):
    """Waits until the text is said after what was heard before."""
    global heard_up_to
    wait_for(lambda: text in spoken()[heard_up_to:], "never heard %r" % text)
    heard_up_to = spoken().index(text, heard_up_to) + len(text)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "120", *names], check=True)


# speech-dispatcher with one voice that writes what it is given.
conf = os.path.join(work, "conf")
os.makedirs(os.path.join(conf, "modules"))
socket_path = os.path.join(work, "speechd.sock")
with open(os.path.join(conf, "speechd.conf"), "w") as f:
    f.write('CommunicationMethod "unix_socket"\nSocketPath "%s"\nAudioOutputMethod "libao"\n'
            'DefaultModule "recorder"\nDefaultLanguage "de"\n'
            'AddModule "recorder" "sd_generic" "recorder.conf"\n' % socket_path)
with open(os.path.join(conf, "modules", "recorder.conf"), "w") as f:
    f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' >>%s"\n'
            'GenericLanguage "de" "de" "utf-8"\nGenericLanguage "en" "en" "utf-8"\n'
            'AddVoice "de" "MALE1" "de"\nAddVoice "en" "MALE1" "en"\n' % spoken_file)
with open(os.path.join(work, ".libao"), "w") as f:
    f.write("default_driver=null\n")
env = dict(os.environ, HOME=work, XDG_DATA_HOME=os.path.join(work, "data"),
           XDG_CONFIG_HOME=os.path.join(work, "config"),
           SPEECHD_ADDRESS="unix_socket:" + socket_path)
start(["speech-dispatcher", "-s", "-t", "120", "-C", conf, "-m", MODULES, "-c", "unix_socket",
       "-S", socket_path, "-L", work], env=env)
wait_for(lambda: os.path.exists(socket_path), "speech-dispatcher did not start", SKIP)

# A game server on loopback: greeting, name prompt, password prompt with the server echoing,
# then whatever the player walks; it stops with the test.
received = []
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(PATIENCE_SECONDS * 4)


def serve():
    try:
        connection, _ = listener.accept()
    except OSError:
        return
    connection.settimeout(PATIENCE_SECONDS * 4)
    # After Orca has said where the focus went on connecting: speech-dispatcher drops game text
    # (text priority) for a screen reader's speech (message priority) that comes meanwhile.
    time.sleep(2)
    connection.sendall("Willkommen in Eldrakar!\r\nName (neuer Spieler) ? ".encode())
    data = b""
    prompts = [bytes([IAC, WILL, ECHO]) + b"Password: ",
               bytes([IAC, WONT, ECHO]) + "\r\nSei gegrüßt, Thorin.\r\n".encode()]
    while True:
        try:
            chunk = connection.recv(1024)
        except OSError:
            return
        if not chunk:
            return
        data += chunk
        while b"\r\n" in data:
            line, data = data.split(b"\r\n", 1)
            received.append(line.decode("utf-8", "replace"))
            if prompts:
                connection.sendall(prompts.pop(0))


threading.Thread(target=serve, daemon=True).start()
port = listener.getsockname()[1]

# The client in a folder of its own, with its settings file beside it.
bin_dir = os.path.join(work, "bin")
os.makedirs(bin_dir)
client = os.path.join(bin_dir, "Vexto")
shutil.copy(os.environ["VEXTO_CLIENT"], client)
with open(os.path.join(bin_dir, "Vexto.td"), "w") as f:
    f.write("[User]\naddress=127.0.0.1\nport=%d\ntls=0\nautologin=0\nspeech=1\n" % port)

# Orca in its laptop layout, otherwise as it comes: it echoes every key typed.
prefs = os.path.join(work, "orca")
os.makedirs(prefs)
general = {"keyboardLayout": 2, "firstStart": False,
           "activeProfile": ["Default", "default"], "startingProfile": ["Default", "default"]}
with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
    json.dump({"general": general,
               "profiles": {"default": dict(general, profile=["Default", "default"])},
               "pronunciations": {}, "keybindings": {}}, f)
# What the desktop does when it switches its screen reader on, before it starts Orca (which quits
# when it sees the switch change while it runs): the client leaves reading the console's caret
# to Orca then.
subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                "string:ScreenReaderEnabled", "variant:boolean:true"],
               check=True, stdout=subprocess.DEVNULL)
start(["orca", "--replace", "-u", prefs], env=env)
wait_for(lambda: spoken().strip() != "", "Orca did not start", SKIP)

start([client], cwd=work, env=dict(env, QT_QPA_PLATFORM="xcb"))
window = None
deadline = time.monotonic() + PATIENCE_SECONDS
while window is None and time.monotonic() < deadline:
    found = subprocess.run(["xdotool", "search", "--name", "^Eldrakar Vexto$"],
                           capture_output=True, text=True).stdout.split()
    window = found[0] if found else None
    time.sleep(0.1)
if window is None:
    finish(1, "FAIL: the client's window never came")
# Orca hears of the focus only from a client that is on the bus already.
wait_for(lambda: any(app is not None and app.name == "Vexto"
                     for app in pyatspi.Registry.getDesktop(0)),
         "the client never appeared on the accessibility bus")
# The window may be active before the client is on the bus, and a loaded Orca may not listen yet
# when it comes: until Orca names the command box, the focus goes away from it and back.
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
for _ in range(5):
    deadline = time.monotonic() + PATIENCE_SECONDS / 6
    while time.monotonic() < deadline and "Befehlseingabe" not in spoken():
        time.sleep(0.05)
    if "Befehlseingabe" in spoken():
        break
    keys("Tab", "shift+Tab")
heard("Befehlseingabe")

# Tab to the address, whose Return connects and gives the focus back to the command box;
# Vorlesen reads the greeting and the prompt.
keys("Tab")
heard("Serveradresse")
keys("Tab")
heard("Port")
keys("shift+Tab")
heard("Serveradresse")
keys("Return")
heard("Willkommen in Eldrakar!")
heard("Name (neuer Spieler) ?")
subprocess.run(["xdotool", "type", "--delay", "80", "Thorin"], check=True)
keys("Return")
heard("Password:")
subprocess.run(["xdotool", "type", "--delay", "80", PASSWORD], check=True)
keys("Return")
heard("Sei gegrüßt, Thorin.")
wait_for(lambda: any(line.endswith(PASSWORD) for line in received),
         "the password never reached the server")

# Reading mode: Orca names the console and reads the line at the caret, then the line above.
keys("ctrl+shift+l")
heard("Spielausgabe")
heard("Sei gegrüßt, Thorin.")
keys("Up", "Up")
heard("Password:")
keys("Escape")
heard("Befehlseingabe")

# The keypad walks in Orca's laptop layout.
keys("KP_8")
wait_for(lambda: any(line.endswith("norden") for line in received),
         "keypad 8 did not walk north under Orca")
time.sleep(1)

said = spoken()
reading = said[said.rindex("Spielausgabe"):]
if reading.count("Sei gegrüßt, Thorin.") != 1:
    finish(1, "FAIL: the line at the caret was said %d times on entering reading mode"
           % reading.count("Sei gegrüßt, Thorin."))
single = "".join(line.strip() for line in said.splitlines() if len(line.strip()) == 1)
if PASSWORD in said or PASSWORD[:4] in single or PASSWORD in said.replace(" ", ""):
    finish(1, "FAIL: the password was spoken")
finish(0, "Orca and Vorlesen said %d lines, the password never among them"
       % len(said.splitlines()))
