"""A Linux virtual console for the end-to-end tests: a free one to run the program on, keys pushed
into its input as if typed, and its screen read back from the kernel's copy of it. Rows and
columns count from 1, as in the other screen checks."""

import fcntl
import os
import struct
import termios
import time

from .checks import fail

VT_OPENQRY = 0x5600
TIOCSTI = 0x5412


def cmd_console_free(_args, _tmux):
    """Prints the number of a free console that can be typed into, or fails saying why not (no
    virtual consoles, not allowed to open one, a kernel that refuses typing into a terminal)."""
    try:
        fd = os.open("/dev/tty0", os.O_RDWR | os.O_NOCTTY)
    except OSError as e:
        fail(f"/dev/tty0: {e.strerror}")
    try:
        number = struct.unpack("i", fcntl.ioctl(fd, VT_OPENQRY, struct.pack("i", 0)))[0]
    except OSError as e:
        fail(f"no free virtual console: {e.strerror}")
    finally:
        os.close(fd)
    if number <= 0:
        fail("no free virtual console")
    try:
        fd = os.open(f"/dev/tty{number}", os.O_RDWR | os.O_NOCTTY)
    except OSError as e:
        fail(f"virtual console {number} cannot be opened: {e.strerror}")
    try:
        fcntl.ioctl(fd, TIOCSTI, b"\0")
        termios.tcflush(fd, termios.TCIFLUSH)  # so that the program never reads that
    except OSError as e:
        fail(f"virtual console {number} cannot be typed into: {e.strerror}")
    finally:
        os.close(fd)
    print(number)


def cmd_console_keys(args, _tmux):
    fd = os.open(f"/dev/tty{args.console}", os.O_RDWR | os.O_NOCTTY)
    try:
        for byte in args.keys.encode():
            fcntl.ioctl(fd, TIOCSTI, bytes([byte]))
    finally:
        os.close(fd)


def screen_rows(console):
    """The console's text, row by row, in the console font's code page."""
    data = open(f"/dev/vcsa{console}", "rb").read()
    rows, columns = data[0], data[1]
    glyphs = data[4::2]
    return [glyphs[r * columns:(r + 1) * columns].decode("cp437") for r in range(rows)]


def shows(rows, text, row, column):
    if row is None:
        return any(text in line for line in rows)
    if not 1 <= row <= len(rows):
        return False
    line = rows[row - 1]
    return text in line if column is None else line[column - 1:].startswith(text)


def cmd_console_wait_text(args, _tmux):
    deadline = time.monotonic() + args.timeout
    while not shows(screen_rows(args.console), args.text, args.row, args.column):
        if time.monotonic() > deadline:
            where = "" if args.row is None else f" at row {args.row}, column {args.column}"
            fail(f"expected {args.text!r}{where} within {args.timeout:g} s; the console shows:\n"
                 + "\n".join(screen_rows(args.console)))
        time.sleep(0.05)


def cmd_console_lacks_text(args, _tmux):
    rows = screen_rows(args.console)
    if shows(rows, args.text, None, None):
        fail(f"the console shows {args.text!r}:\n" + "\n".join(rows))
