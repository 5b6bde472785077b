"""A Linux virtual console for the end-to-end tests: a free one to run the program on, keys pushed
into its input as if typed, and its screen read back from the kernel's copy of it.
    python3 -m veka_e2e.linux_console free
    python3 -m veka_e2e.linux_console keys N TEXT
    python3 -m veka_e2e.linux_console wait-text N TEXT [--row R --column C] [--timeout S]
    python3 -m veka_e2e.linux_console lacks-text N TEXT
Rows and columns count from 1, as in the other screen checks. A console that cannot be used here
(no virtual consoles, not allowed to open one or to type into it) makes `free` say why and exit 2."""

import argparse
import fcntl
import os
import struct
import sys
import termios
import time

VT_OPENQRY = 0x5600
TIOCSTI = 0x5412


def fail(message, status=1):
    print(message)
    sys.exit(status)


def free_console():
    try:
        fd = os.open("/dev/tty0", os.O_RDWR | os.O_NOCTTY)
    except OSError as e:
        fail(f"no virtual console to use: /dev/tty0: {e.strerror}", 2)
    try:
        number = struct.unpack("i", fcntl.ioctl(fd, VT_OPENQRY, struct.pack("i", 0)))[0]
    except OSError as e:
        fail(f"no free virtual console: {e.strerror}", 2)
    finally:
        os.close(fd)
    if number <= 0:
        fail("no free virtual console", 2)
    try:
        fd = os.open(f"/dev/tty{number}", os.O_RDWR | os.O_NOCTTY)
    except OSError as e:
        fail(f"virtual console {number} cannot be opened: {e.strerror}", 2)
    try:
        fcntl.ioctl(fd, TIOCSTI, b"\0")  # the kernel may refuse typing into a terminal
        termios.tcflush(fd, termios.TCIFLUSH)  # so that the program never reads that
    except OSError as e:
        fail(f"virtual console {number} cannot be typed into: {e.strerror}", 2)
    finally:
        os.close(fd)
    print(number)


def push_keys(number, text):
    fd = os.open(f"/dev/tty{number}", os.O_RDWR | os.O_NOCTTY)
    try:
        for byte in text.encode():
            fcntl.ioctl(fd, TIOCSTI, bytes([byte]))
    finally:
        os.close(fd)


def screen_rows(number):
    """The console's text, row by row, in the console font's code page."""
    data = open(f"/dev/vcsa{number}", "rb").read()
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


def main():
    parser = argparse.ArgumentParser(prog="linux_console")
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("free")
    p = sub.add_parser("keys")
    p.add_argument("number", type=int)
    p.add_argument("text")
    for name in ("wait-text", "lacks-text"):
        p = sub.add_parser(name)
        p.add_argument("number", type=int)
        p.add_argument("text")
        p.add_argument("--row", type=int)
        p.add_argument("--column", type=int)
        p.add_argument("--timeout", type=float, default=5)
    args = parser.parse_args()
    if args.command == "free":
        free_console()
    elif args.command == "keys":
        push_keys(args.number, args.text)
    elif args.command == "lacks-text":
        if shows(screen_rows(args.number), args.text, None, None):
            fail(f"the console shows {args.text!r}:\n" + "\n".join(screen_rows(args.number)))
    else:
        deadline = time.monotonic() + args.timeout
        while not shows(screen_rows(args.number), args.text, args.row, args.column):
            if time.monotonic() > deadline:
                where = "" if args.row is None else f" at row {args.row}, column {args.column}"
                fail(f"expected {args.text!r}{where} within {args.timeout:g} s; the console shows:\n"
                     + "\n".join(screen_rows(args.number)))
            time.sleep(0.05)


if __name__ == "__main__":
    main()
