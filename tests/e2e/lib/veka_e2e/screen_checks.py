"""Checks of what the pane shows: characters, colours, the terminal's state after the program."""

import datetime
import os
import re

from . import expected
from .checks import SECONDS_PER_TICK, fail, say
from .screen import wait_for


def locate_area(screen):
    """Top-left cell (row, column from 1) of the 80x25 area, found by its frame's top line."""
    for r, line in enumerate(screen.lines(), start=1):
        at = line.find(expected.FRAME_TOP)
        if at >= 0:
            return r, at + 1
    return None


def compare_page(screen, page, origin, masked=()):
    """Differences between the characters on screen and the expected page, as readable lines."""
    top, left = origin
    wrong = []
    for row, want in enumerate(page.lines(), start=1):
        got = list(screen.text(top + row - 1, left, 80).ljust(80))
        want = list(want)
        for m_row, m_col, m_len in masked:
            if m_row == row:
                got[m_col - 1:m_col - 1 + m_len] = want[m_col - 1:m_col - 1 + m_len]
        if got != want:
            wrong.append(f"row {row}: expected |{''.join(want)}|\n        saw      |{''.join(got)}|")
    return wrong


def compare_colours(screen, origin, rule):
    """Cells whose colours differ from rule(row, column) -> (fg, bg), grouped per row."""
    top, left = origin
    wrong = []
    for row in range(1, 26):
        bad = []
        for column in range(1, 81):
            cell = screen.cell(top + row - 1, left + column - 1)
            want = rule(row, column)
            if (cell.fg, cell.bg) != want:
                bad.append((column, cell.fg, cell.bg, want))
        if bad:
            c, fg, bg, want = bad[0]
            wrong.append(f"row {row}: {len(bad)} cells off, first at column {c}: expected "
                         f"foreground {want[0]} on background {want[1]}, saw {fg} on {bg}")
    return wrong


def check_screen_then(tmux, page, rule, timeout, masked=(), ready=None):
    """Waits until the page stands on screen (characters), then checks every cell's colours."""
    def matches(s):
        origin = locate_area(s)
        return origin is not None and not compare_page(s, page, origin, masked) and (
            ready is None or ready(s, origin))

    screen, seconds = wait_for(tmux, matches, timeout)
    origin = locate_area(screen)
    if seconds is None:
        if origin is None:
            fail(f"expected the framed 80x25 screen within {timeout} s; the pane showed:\n"
                 + screen.dump())
        fail("the characters differ from what a user must see:\n"
             + "\n".join(compare_page(screen, page, origin, masked)) + "\nthe pane showed:\n"
             + screen.dump())
    wrong = compare_colours(screen, origin, rule)
    if wrong:
        fail("the colours differ:\n" + "\n".join(wrong))
    return screen, origin


def bright_white_on_blue(_row, _column):
    return (15, 1)


def cmd_title(args, tmux):
    notices = []

    def noting(predicate):
        """Also looks for the notice on every screen seen while waiting."""
        def look(s):
            if args.expect_notice and not notices:
                text = " ".join(" ".join(s.lines()).split())
                if re.search(args.expect_notice, text, re.IGNORECASE):
                    notices.append(text)
            return predicate(s)
        return look

    def first_frame(s):
        return s.find("V   E   K   A") is not None and s.find(expected.BOX_TOP) is not None

    # Looked at often enough to measure the animation to a few hundredths, and seldom enough to
    # leave the machine to the program.
    screen, seconds = wait_for(tmux, noting(first_frame), args.timeout, poll=0.04)
    if seconds is None:
        fail(f"expected the title within {args.timeout} s; the pane showed:\n" + screen.dump())
    want = expected.TITLE_TICKS_TO_PROMPT * SECONDS_PER_TICK
    screen, seconds = wait_for(tmux, noting(lambda s: s.find("PRESS ANY KEY TO CONTINUE") is not None),
                               want + 5, poll=0.04)
    if seconds is None:
        fail("expected \"PRESS ANY KEY TO CONTINUE\" once the animation ended; the pane showed:\n"
             + screen.dump())
    say(f"the prompt came {seconds:.3f} s after the title appeared (the animation: {want:.3f} s)")
    if abs(seconds - want) > args.tolerance:
        fail(f"expected the prompt {want:.3f} s after the title appeared (within "
             f"{args.tolerance} s); it came after {seconds:.3f} s")
    if args.expect_notice:
        if not notices:
            fail(f"expected a notice matching /{args.expect_notice}/ on the screen during the title")
        say(f"the screen said: {notices[0]}")
    check_screen_then(tmux, expected.title_page(), bright_white_on_blue, 2)
    say("the title screen shows every character and colour as it must")


def menu_colour_rule(highlight):
    row, text = expected.MENU_ENTRIES[highlight]

    def rule(r, c):
        if r == row and 33 <= c < 33 + len(text):
            return (0, 7)  # black on white
        return (15, 1)

    return rule


def check_clock(screen, origin):
    top, left = origin
    row, column, length = expected.MENU_TIME
    time_text = screen.text(top + row - 1, left + column - 1, length)
    row, column, length = expected.MENU_DATE
    date_text = screen.text(top + row - 1, left + column - 1, length)
    if not re.fullmatch(r"([01]\d|2[0-3]):[0-5]\d:[0-5]\d", time_text):
        fail(f"expected the time as hh:mm:ss at row 3, column 10; saw |{time_text}|")
    days = {(datetime.date.today() + datetime.timedelta(days=d)).strftime("%m-%d-%Y") for d in (-1, 0)}
    if date_text not in days:
        fail(f"expected today's date as mm-dd-yyyy at row 3, column 67 ({' or '.join(sorted(days))});"
             f" saw |{date_text}|")
    return time_text


def cmd_main_menu(args, tmux):
    masked = [expected.MENU_TIME, expected.MENU_DATE]
    screen, origin = check_screen_then(tmux, expected.main_menu_page(),
                                       menu_colour_rule(args.highlight), args.timeout, masked,
                                       ready=lambda s, o: highlight_is(s, o, args.highlight))
    first = check_clock(screen, origin)
    if args.live_clock:
        screen, seconds = wait_for(tmux, lambda s: locate_area(s) == origin
                                   and check_clock(s, origin) != first, 2.5)
        if seconds is None:
            fail(f"expected the time at row 3, column 10 to run on; it stood at {first} for 2.5 s")
    if args.border is not None:
        check_surround(screen, origin, args.border)
    say(f"the main menu shows every character and colour as it must, entry {args.highlight} "
        f"highlighted, the area's top left at row {origin[0]}, column {origin[1]}")


def highlight_is(screen, origin, entry):
    row, _ = expected.MENU_ENTRIES[entry]
    return screen.cell(origin[0] + row - 1, origin[1] + 32).bg == 7


def check_surround(screen, origin, border):
    """The cells around the 80x25 area carry the border colour, like the PC's overscan."""
    top, left = origin
    bad = []
    for r in range(1, screen.height + 1):
        for c in range(1, screen.width + 1):
            inside = top <= r < top + 25 and left <= c < left + 80
            if not inside and (screen.cell(r, c).bg != border or screen.cell(r, c).ch != " "):
                bad.append((r, c, screen.cell(r, c)))
    if bad:
        r, c, cell = bad[0]
        fail(f"expected the surround of the 80x25 area blank in colour {border}; {len(bad)} cells "
             f"differ, the first at row {r}, column {c}: |{cell.ch}| on {cell.bg}")
    rows_above, columns_left = top - 1, left - 1
    rows_below, columns_right = screen.height - top - 24, screen.width - left - 79
    if abs(rows_above - rows_below) > 1 or abs(columns_left - columns_right) > 1:
        fail(f"expected the area centred; it has {rows_above} rows above and {rows_below} below, "
             f"{columns_left} columns left and {columns_right} right")


def cmd_wait_text(args, tmux):
    def found(s):
        if args.row is None:
            return s.find(args.text) is not None
        origin = locate_area(s) or (1, 1)
        return s.text(origin[0] + args.row - 1, origin[1] + args.column - 1, len(args.text)) == args.text

    screen, seconds = wait_for(tmux, found, args.timeout)
    if seconds is None:
        where = f" at row {args.row}, column {args.column}" if args.row else ""
        fail(f"expected \"{args.text}\"{where} within {args.timeout} s; the pane showed:\n"
             + screen.dump())


def cmd_too_small(args, tmux):
    needed = re.compile(rf"80\D+25\D+{args.columns}\D+{args.rows}\b")

    def shows(s):
        return needed.search(" ".join(" ".join(s.lines()).split())) is not None

    screen, seconds = wait_for(tmux, shows, args.timeout)
    if seconds is None:
        fail(f"expected a message naming the size needed (80x25) and the size there is "
             f"({args.columns}x{args.rows}); the pane showed:\n" + screen.dump())
    text = " ".join(" ".join(screen.lines()).split())
    if "Escape" not in text:
        fail("expected the too-small message to tell how to reach F1..F10 with Escape and a digit;"
             f" it said: {text}")
    say(f"a {args.columns}x{args.rows} terminal shows: {text}")


def cmd_restored(args, tmux):
    run = args.run
    if not os.path.exists(f"{run}/status"):
        fail("expected the program to have ended; the shell in the terminal never saw it end")
    status = open(f"{run}/status").read().strip()
    if status != str(args.status):
        fail(f"expected the program to end with status {args.status}; it ended with {status}")
    before, after = (open(f"{run}/stty.{w}").read().strip() for w in ("before", "after"))
    if before != after:
        fail(f"expected the terminal's modes back as they were:\n  before {before}\n  after  {after}")
    flags = {name: tmux.format("#{" + name + "}") for name in
             ("alternate_on", "cursor_flag", "keypad_flag", "keypad_cursor_flag", "mouse_any_flag",
              "insert_flag", "wrap_flag")}
    want = {"alternate_on": "0", "cursor_flag": "1", "keypad_flag": "0", "keypad_cursor_flag": "0",
            "mouse_any_flag": "0", "insert_flag": "0", "wrap_flag": "1"}
    wrong = [f"{k} is {flags[k]}, expected {v}" for k, v in want.items() if flags[k] != v]
    if wrong:
        fail("expected the terminal's screen modes back as they were: " + "; ".join(wrong))
    screen = tmux.grab()
    lines = [line.rstrip() for line in screen.lines()]
    if "veka-e2e: the terminal before the program" not in lines:
        fail("expected the shell's screen from before the program back; the pane showed:\n"
             + screen.dump())
    chatter = [line for line in lines if re.search(r"ALSA lib|jack|Jack|Cannot connect to server", line)]
    if chatter:
        fail("expected no messages of the sound libraries on the terminal; it shows:\n  "
             + "\n  ".join(chatter))
    say(f"ended with status {status}; terminal modes, cursor, keypad and screen are as before")
    if args.expect_note:
        text = " ".join(" ".join(lines).split())
        if not re.search(args.expect_note, text, re.IGNORECASE):
            fail(f"expected a note matching /{args.expect_note}/ after the program ended; the pane "
                 "showed:\n" + screen.dump())


def cmd_capture_echo(args, tmux):
    """The echo of a code test as it stands: rows 1 to 21 read on, as the printing wraps them."""
    screen = tmux.grab()
    origin = locate_area(screen) or (1, 1)
    rows = [screen.text(origin[0] + r - 1, origin[1], 80).ljust(80) for r in range(1, 22)]
    echo = "".join(rows).rstrip()
    with open(args.out, "w") as f:
        f.write(echo)
    say(f"the screen echoed: {echo}")
