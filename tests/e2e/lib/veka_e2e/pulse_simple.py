"""The sound server's simple client API through ctypes, for streams whose timing we control
ourselves: a recorder that notes when each few samples arrive, and a player with a small buffer
that shows the server's own latency floor."""

import ctypes
import ctypes.util

PA_STREAM_PLAYBACK = 1
PA_STREAM_RECORD = 2
PA_SAMPLE_S16LE = 3
NO_PREFERENCE = 0xFFFFFFFF


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [("maxlength", ctypes.c_uint32), ("tlength", ctypes.c_uint32),
                ("prebuf", ctypes.c_uint32), ("minreq", ctypes.c_uint32),
                ("fragsize", ctypes.c_uint32)]


def _library():
    lib = ctypes.CDLL(ctypes.util.find_library("pulse-simple") or "libpulse-simple.so.0")
    lib.pa_simple_new.restype = ctypes.c_void_p
    lib.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                  ctypes.c_char_p, ctypes.POINTER(SampleSpec), ctypes.c_void_p,
                                  ctypes.POINTER(BufferAttr), ctypes.POINTER(ctypes.c_int)]
    lib.pa_simple_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                   ctypes.POINTER(ctypes.c_int)]
    lib.pa_simple_write.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                    ctypes.POINTER(ctypes.c_int)]
    lib.pa_simple_drain.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    lib.pa_simple_free.argtypes = [ctypes.c_void_p]
    return lib


class Stream:
    """A mono 16-bit stream. For recording, fragment_frames is how many frames the server hands
    over at a time; for playback, buffer_frames is how much it keeps queued."""

    def __init__(self, kind, device, rate, fragment_frames=None, buffer_frames=None, name="veka-e2e"):
        self.lib = _library()
        sample_format = SampleSpec(PA_SAMPLE_S16LE, rate, 1)
        attr = BufferAttr(NO_PREFERENCE, NO_PREFERENCE, NO_PREFERENCE, NO_PREFERENCE, NO_PREFERENCE)
        if fragment_frames:
            attr.fragsize = 2 * fragment_frames
        if buffer_frames:
            attr.tlength = 2 * buffer_frames
            attr.prebuf = 0
            attr.minreq = 2 * max(1, buffer_frames // 4)
        error = ctypes.c_int(0)
        self.handle = self.lib.pa_simple_new(None, name.encode(), kind,
                                             device.encode() if device else None, name.encode(),
                                             ctypes.byref(sample_format), None, ctypes.byref(attr),
                                             ctypes.byref(error))
        if not self.handle:
            raise OSError(f"the sound server refused a stream (error {error.value})")

    def read(self, frames):
        buffer = ctypes.create_string_buffer(2 * frames)
        error = ctypes.c_int(0)
        if self.lib.pa_simple_read(self.handle, buffer, 2 * frames, ctypes.byref(error)) < 0:
            raise OSError(f"reading from the sound server failed (error {error.value})")
        return buffer.raw

    def write(self, data):
        error = ctypes.c_int(0)
        if self.lib.pa_simple_write(self.handle, data, len(data), ctypes.byref(error)) < 0:
            raise OSError(f"writing to the sound server failed (error {error.value})")

    def close(self):
        if self.handle:
            self.lib.pa_simple_free(self.handle)
            self.handle = None
