"""Recorded Morse decoded back to text by an outside decoder, multimon-ng's MORSE_CW, so a test can
assert that what the screen echoed is what the speaker sent."""

import os
import subprocess
import tempfile

# The decoder reads raw 16-bit mono at its own rate.
DECODER_RATE = 22050
# The decoder prints a character only once the silence after it has lasted long enough; the last
# character of a recording stopped right after its last tone would be lost without this padding.
PADDING_SECONDS = 3

# How the decoder writes the symbols that are not a single character.
DECODER_SPELLING = {"ERROR": "<ERR_8>", "(AR)": "+", "(AS)": "&", "(SK)": "<SK>", "(BT)": "="}


def as_decoder_writes(names):
    return "".join(DECODER_SPELLING.get(name, name) for name in names)


def decode(wav, dit_ms, gap_ms):
    """The text the decoder hears in a WAV recording. dit_ms is the length of a dit and gap_ms the
    longest silence that still belongs inside one character."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "morse.raw")
        subprocess.run(["sox", "-q", wav, "-t", "raw", "-r", str(DECODER_RATE), "-e", "signed",
                        "-b", "16", "-c", "1", raw, "pad", "0", str(PADDING_SECONDS)], check=True)
        out = subprocess.run(["multimon-ng", "-c", "-q", "-a", "MORSE_CW", "-t", "raw",
                              "-d", str(round(dit_ms)), "-g", str(round(gap_ms)), raw],
                             check=True, capture_output=True, text=True).stdout
    return " ".join(out.split())
