"""What a user must see and hear, written down independently of the program's own code."""

TICKS_PER_SECOND = 18.2

# Display names and code strings of the 46 symbols, in index order.
SYMBOLS = [
    ("A", ".-"), ("B", "-..."), ("C", "-.-."), ("D", "-.."), ("E", "."), ("F", "..-."),
    ("G", "--."), ("H", "...."), ("I", ".."), ("J", ".---"), ("K", "-.-"), ("L", ".-.."),
    ("M", "--"), ("N", "-."), ("O", "---"), ("P", ".--."), ("Q", "--.-"), ("R", ".-."),
    ("S", "..."), ("T", "-"), ("U", "..-"), ("V", "...-"), ("W", ".--"), ("X", "-..-"),
    ("Y", "-.--"), ("Z", "--.."), ("0", "-----"), ("1", ".----"), ("2", "..---"),
    ("3", "...--"), ("4", "....-"), ("5", "....."), ("6", "-...."), ("7", "--..."),
    ("8", "---.."), ("9", "----."), (".", ".-.-.-"), (",", "--..--"), ("?", "..--.."),
    ("/", "-..-."), ("ERROR", "........"), ("(AR)", ".-.-."), ("(AS)", ".-..."),
    ("(SK)", "...-.-"), ("(BT)", "-...-"), (" ", " "),
]


class Tone:
    """A sounding tone: start and end in ticks from the first tone of a run, frequency in Hz."""

    def __init__(self, start, end, hz):
        self.start, self.end, self.hz = start, end, hz

    def __repr__(self):
        return f"{self.hz:g} Hz over ticks {self.start:g}..{self.end:g}"


def keyer_tones(codes, pitch=1000, dit=1, dah=3, space=1, pause=3):
    """The tones the keyer sounds for a run of code strings: every element is followed by the
    space, and every symbol by the pause and one more tick. A pause of 0 is a request of no length,
    which ends the last element's space at once: the symbol is followed by the one tick alone."""
    tones, t = [], 0.0
    for code in codes:
        if code == " ":
            continue  # the blank symbol costs no time at all
        for element in code:
            length = dit if element == "." else dah
            tones.append(Tone(t, t + length, pitch))
            t += length + space
        t += pause + 1 if pause > 0 else 1 - space
    return tones


def finish_sweep_tones(start):
    """The run that ends a page or a test, from the end of its closing pause: ten 1-tick tones
    rising from 40 Hz by 500 Hz without a gap, then ten falling from 2000 Hz by 200 Hz, each 2 and
    1 ticks at one pitch that join into one tone of 3."""
    tones, t = [], start
    for hz in range(40, 5001, 500):
        tones.append(Tone(t, t + 1, hz))
        t += 1
    for hz in range(2000, 39, -200):
        tones.append(Tone(t, t + 3, hz))
        t += 3
    return tones


def title_tones():
    """The title animation from its first tone on: five 1-tick slides falling in pitch without a
    gap, eleven ticks of stillness, nine steps of five beeps each with a tick of silence after every
    beep (the last step's beeps twice as long), eleven ticks, and the 2000 Hz closing tone."""
    tones, t = [], 0.0
    for step in range(1, 6):
        tones.append(Tone(t, t + 1, 3000 - 400 * step))
        t += 1
    t += 11
    for step in range(1, 10):
        length = step // 9 + 1
        for _ in range(5):
            tones.append(Tone(t, t + length, 5000 - 500 * step))
            t += length + 1
    t += 11
    tones.append(Tone(t, t + 3, 2000))
    return tones


# Ticks from the moment the title is first shown until "PRESS ANY KEY TO CONTINUE" appears: the
# whole animation but its final tick of silence, during which the prompt is printed.
TITLE_TICKS_TO_PROMPT = 36 + 5 + 11 + 8 * 10 + 5 * 3 + 11 + 3


BOX_TOP = "╔" + "═" * 30 + "╗"
BOX_BOTTOM = "╚" + "═" * 30 + "╝"
FRAME_TOP = "╔" + "═" * 78 + "╗"
FRAME_BOTTOM = "╚" + "═" * 78 + "╝"


class Page:
    """An 80x25 page of characters built by placing texts at (row, column), counted from 1."""

    def __init__(self):
        self.rows = [[" "] * 80 for _ in range(25)]

    def put(self, row, column, text):
        for i, ch in enumerate(text):
            self.rows[row - 1][column - 1 + i] = ch
        return self

    def framed(self):
        self.put(1, 1, FRAME_TOP)
        for row in range(2, 23):
            self.put(row, 1, "║").put(row, 80, "║")
        return self.put(23, 1, FRAME_BOTTOM)

    def lines(self):
        return ["".join(r) for r in self.rows]


def title_page():
    """The title once the animation is over: the box top on row 11, the name resting inside the
    box on row 14, the trade mark and the prompt."""
    page = Page().framed()
    page.put(11, 25, BOX_TOP)
    for row in range(12, 19):
        page.put(row, 25, "║" + " " * 30 + "║")
    page.put(19, 25, BOX_BOTTOM)
    page.put(14, 34, "V   E   K   A")
    page.put(13, 48, "tm")
    page.put(21, 28, "PRESS ANY KEY TO CONTINUE")
    return page


MENU_ENTRIES = [
    (7, "0. To Exit Program"),
    (9, "1. Introduction"),
    (11, "2. Initial Setup Menu"),
    (13, "3. Beginners Training Menu"),
    (15, "4. Advanced Training Menu"),
    (17, "5. Amateur Radio (HAM) Menu"),
]
# The live clock: the time at row 3, column 10 and the date at row 3, column 67.
MENU_TIME = (3, 10, 8)
MENU_DATE = (3, 67, 10)


def main_menu_page():
    page = Page().framed()
    page.put(3, 25, "Telvanor Menu")
    page.put(4, 25, "      *****    V E K A    *****")
    for row, column in ((22, 2), (22, 76), (2, 2), (2, 76)):
        page.put(row, column, "QQ0Z")
    page.put(6, 14, "HELP ")
    for n, (row, text) in enumerate(MENU_ENTRIES):
        page.put(row, 33, text)
        if n > 0:
            page.put(row, 15, f"F{n}")
    page.put(20, 15, "                  Enter Your Selection")
    return page


# The PC's text colours as a VGA card shows them; terminals are judged by the nearest one.
VGA_RGB = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
