"""What every check shares: how it fails and how it speaks."""

from . import expected

SECONDS_PER_TICK = 1 / expected.TICKS_PER_SECOND
# One sample, and the tenth of one by which the measurement of an edge may itself be off.
MAX_ERROR = 1.1
# A tone's length where every symbol's run begins on a frame of the program's own timeline (a cut
# with no pause after it): the program puts both its edges on the nearest sample, so the length is
# within one sample; the instrument finds each edge of a tone that starts at any phase of its sine
# only to about half a sample (seen: 1.61 and, under load, 1.85 samples in all). The run as a whole
# is not on one grid there, so no edge error is checked, only lengths and gaps.
CUT_RUN_LENGTH_ERROR = 2.0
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
