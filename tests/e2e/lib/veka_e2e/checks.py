"""What every check shares: how it fails and how it speaks."""

from . import expected

SECONDS_PER_TICK = 1 / expected.TICKS_PER_SECOND
# One sample, and the tenth of one by which the measurement of an edge may itself be off.
MAX_ERROR = 1.1
# A sound check that fails while the server logged underruns of the program's stream exits with
# this status, so the caller can tell a starved stream from a wrong program and try once more.
STARVED = 3


class CheckFailed(Exception):
    pass


class Starved(CheckFailed):
    pass


def fail(message):
    raise CheckFailed(message)


def say(message):
    print(message, flush=True)
