# The console's text over the bus: its boxes against those of a plain text browser holding the
# same text, laid out by Qt itself, and from each box back to its character.
import sys
import time

import pyatspi

import atspi_client

SCREEN = pyatspi.DESKTOP_COORDS
LINE = pyatspi.TEXT_BOUNDARY_LINE_START

app = atspi_client.application()
console = atspi_client.find(app, "Spielausgabe")
plain = atspi_client.find(app, "Vergleich")
console_text = console.queryText()
plain_text = plain.queryText()

sample = plain_text.getText(0, -1)
if not console_text.getText(0, -1).startswith(sample):
    atspi_client.fail("the console does not hold the sample text")
if console.getRoleName() != "text" or not console.getState().contains(pyatspi.STATE_READ_ONLY):
    atspi_client.fail("the console is %r, not read-only text" % console.getRoleName())


def box(text, offset):
    return text.getCharacterExtents(offset, SCREEN)


def offsets():
    """The first character of every line up to the long one, and some deep inside it."""
    found = [0]
    start = 0
    while True:
        start = sample.find("\n", start) + 1
        if start <= 0 or start >= len(sample):
            break
        found.append(start)
    found += [sample.index("umbrechen") + 3, sample.index("Wort250"), len(sample) - 2]
    return found


# Qt lays a long document out in the background: wait for the plain browser to finish.
deadline = time.monotonic() + 10
while box(plain_text, len(sample) - 2)[2] <= 0 and time.monotonic() < deadline:
    time.sleep(0.1)

origin = box(console_text, 0)
plain_origin = box(plain_text, 0)
failures = []
for offset in offsets():
    x, y, width, height = box(console_text, offset)
    px, py, pwidth, pheight = box(plain_text, offset)
    relative = (x - origin[0], y - origin[1], width, height)
    plain_relative = (px - plain_origin[0], py - plain_origin[1], pwidth, pheight)
    if width <= 0 or relative != plain_relative:
        failures.append("offset %d: console %r, plain browser %r" % (offset, relative, plain_relative))
        continue
    back = console_text.getOffsetAtPoint(x + width // 2, y + height // 2, SCREEN)
    if back != offset:
        failures.append("offset %d: the hit test from its box gives %d" % (offset, back))
    line = console_text.getTextAtOffset(offset, LINE)
    plain_line = plain_text.getTextAtOffset(offset, LINE)
    if line != plain_line:
        failures.append("offset %d: line %r, plain browser %r" % (offset, line, plain_line))

# Every character of the sample lies in a run of attributes, as in the plain browser: a screen
# reader that reads a line run by run says all of it.
offset = 0
while offset < len(sample):
    attributes, start, end = console_text.getAttributeRun(offset, False)
    if not start <= offset < end:
        failures.append("offset %d: attribute run [%d, %d)" % (offset, start, end))
        break
    offset = end

for failure in failures:
    print(failure)
print("%d offsets compared, %d differ" % (len(offsets()), len(failures)))
sys.exit(1 if failures else 0)
