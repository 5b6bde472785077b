"""The pane as a person sees it: characters and colours read from tmux capture-pane -e."""

import re
import subprocess
import time

from .expected import VGA_RGB

# ANSI colour numbers 0..7 are, in PC order, 0 4 2 6 1 5 3 7 (the PC puts blue at 1, ANSI red).
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b[\[\]][^a-zA-Z]*[a-zA-Z]")


def palette_rgb(index):
    """The usual 256-colour palette: 16 named colours, a 6x6x6 cube and a grey ramp."""
    if index < 16:
        return None  # a named colour: the user's theme decides its shade
    if index < 232:
        index -= 16
        levels = [0, 95, 135, 175, 215, 255]
        return (levels[index // 36], levels[index // 6 % 6], levels[index % 6])
    grey = 8 + 10 * (index - 232)
    return (grey, grey, grey)


def nearest_pc(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, VGA_RGB[i])))


class Colour:
    """A colour as the terminal was told it: 'default', a named ANSI colour or an exact shade."""

    def __init__(self, kind="default", value=None):
        self.kind, self.value = kind, value

    def pc(self, bold=False, foreground=True):
        """The PC colour 0..15 this stands for, or None for the terminal's default colour."""
        if self.kind == "ansi":
            base = ANSI_TO_PC[self.value % 8]
            bright = self.value >= 8 or (bold and foreground)
            return base + 8 if bright else base
        if self.kind == "rgb":
            return nearest_pc(self.value)
        return None


class Cell:
    def __init__(self, ch, fg, bg):
        self.ch, self.fg, self.bg = ch, fg, bg


def _apply_sgr(params, state):
    codes = [int(p) if p else 0 for p in re.split(r"[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=Colour(), bg=Colour(), bold=False, reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37 or 90 <= c <= 97 or 40 <= c <= 47 or 100 <= c <= 107:
            key = "fg" if c < 40 or 90 <= c <= 97 else "bg"
            bright = 8 if c >= 90 else 0
            state[key] = Colour("ansi", c % 10 + bright)
        elif c in (39, 49):
            state["fg" if c == 39 else "bg"] = Colour()
        elif c in (38, 48) and i + 1 < len(codes):
            key = "fg" if c == 38 else "bg"
            if codes[i + 1] == 5 and i + 2 < len(codes):
                n = codes[i + 2]
                rgb = palette_rgb(n)
                state[key] = Colour("ansi", n) if rgb is None else Colour("rgb", rgb)
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                state[key] = Colour("rgb", tuple(codes[i + 2:i + 5]))
                i += 4
        i += 1


def parse_capture(text, width, height):
    """Cells of a capture-pane -e -p dump. tmux carries the attributes from one line to the next."""
    state = {"fg": Colour(), "bg": Colour(), "bold": False, "reverse": False}
    grid = []
    for line in text.split("\n")[:height]:
        row = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                _apply_sgr(m.group(1), state)
                pos = m.end()
                continue
            m = OTHER_ESCAPE.match(line, pos)
            if m:
                pos = m.end()
                continue
            fg = state["fg"].pc(state["bold"], True)
            bg = state["bg"].pc(False, False)
            if state["reverse"]:
                fg, bg = bg, fg
            row.append(Cell(line[pos], fg, bg))
            pos += 1
        grid.append(row)
    while len(grid) < height:
        grid.append([])
    # capture-pane leaves out trailing blanks; what it leaves out has the last colours of the row.
    for row in grid:
        last = row[-1] if row else Cell(" ", None, None)
        while len(row) < width:
            row.append(Cell(" ", last.fg, last.bg))
        del row[width:]
    return grid


class Tmux:
    """One private tmux server, addressed by its socket name."""

    def __init__(self, socket, target="e2e"):
        self.socket, self.target = socket, target

    def run(self, *args):
        return subprocess.run(["tmux", "-u", "-L", self.socket, *args], check=True,
                              capture_output=True, encoding="utf-8").stdout

    def size(self):
        w, h = self.run("display-message", "-p", "-t", self.target,
                        "#{pane_width} #{pane_height}").split()
        return int(w), int(h)

    def grab(self):
        width, height = self.size()
        # -N keeps the blanks at the ends of the rows, so their colours are read too.
        dump = self.run("capture-pane", "-p", "-e", "-N", "-t", self.target)
        return Screen(parse_capture(dump, width, height))

    def format(self, template):
        return self.run("display-message", "-p", "-t", self.target, template).strip()


class Screen:
    def __init__(self, grid):
        self.grid = grid
        self.height = len(grid)
        self.width = len(grid[0]) if grid else 0

    def text(self, row, column, length):
        """length characters from row, column (counted from 1)."""
        if row < 1 or row > self.height:
            return ""
        return "".join(c.ch for c in self.grid[row - 1][column - 1:column - 1 + length])

    def line(self, row):
        return self.text(row, 1, self.width)

    def lines(self):
        return [self.line(r) for r in range(1, self.height + 1)]

    def cell(self, row, column):
        return self.grid[row - 1][column - 1]

    def find(self, text):
        """(row, column) of the first place the text stands, or None."""
        for r, line in enumerate(self.lines(), start=1):
            at = line.find(text)
            if at >= 0:
                return r, at + 1
        return None

    def dump(self):
        return "\n".join(f"{r:2} |{line}|" for r, line in enumerate(self.lines(), start=1))


def wait_for(tmux, predicate, timeout, poll=0.1):
    """Grabs the pane until predicate(screen) holds; returns (screen, seconds) or (last, None)."""
    start = time.monotonic()
    screen = None
    while True:
        screen = tmux.grab()
        if predicate(screen):
            return screen, time.monotonic() - start
        if time.monotonic() - start > timeout:
            return screen, None
        time.sleep(poll)
