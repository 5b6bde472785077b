/*
 * Carries calls from C++ to the page's script object: small JavaScript bodies read their arguments
 * from the program's memory and pass them to Module.vekaPage, and thin wrappers in veka::page give
 * them C++ types. Buffers cross as typed-array views over that memory, so what the page writes
 * into one lands in the caller's own array. The local clock and the random bits come straight from
 * the browser instead. The functions made with EM_ASYNC_JS suspend the program until their promise
 * settles; the others finish within the call.
 */
#include "platform/web/page_bridge.h"

#include <emscripten.h>

#include "core/cp437.h"
#include "core/pc_palette.h"

// Module.vekaPage is set by veka_page.js before the program runs.

EM_JS(void, veka_js_set_look, (const std::uint32_t* palette, int colors, const char32_t* characters,
                               int count), {
  Module.vekaPage.setLook(HEAPU32.subarray(palette >> 2, (palette >> 2) + colors),
                          HEAPU32.subarray(characters >> 2, (characters >> 2) + count));
});

// The view covers the caller's bytes, not a copy, so whatever the page needs after this call it
// must take out during it.
EM_JS(void, veka_js_present, (const std::uint8_t* video, int bytes, int border, int row, int column,
                              int shown), {
  Module.vekaPage.present(HEAPU8.subarray(video, video + bytes), border, row, column, shown !== 0);
});

// A pointer is a byte address while HEAP32 counts four-byte elements, hence the shift: address
// 4096 is element 1024. A record spans four elements, so a capacity of 64 gives a view of 256.
EM_JS(int, veka_js_take_keys, (std::int32_t* records, int capacity), {
  return Module.vekaPage.takeKeys(HEAP32.subarray(records >> 2, (records >> 2) + capacity * 4));
});

EM_ASYNC_JS(void, veka_js_wait_for_key, (double milliseconds),
            { await Module.vekaPage.waitForKey(milliseconds); });

EM_ASYNC_JS(void, veka_js_wait_for_shift_change, (int from, double milliseconds),
            { await Module.vekaPage.waitForShiftChange(from, milliseconds); });

EM_ASYNC_JS(void, veka_js_sleep, (double milliseconds),
            { await Module.vekaPage.sleep(milliseconds); });

EM_ASYNC_JS(void, veka_js_tone, (double frequency, double units),
            { await Module.vekaPage.tone(frequency, units); });

EM_JS(void, veka_js_cut_tone, (), { Module.vekaPage.cutTone(); });

EM_JS(int, veka_js_shift_bits, (), { return Module.vekaPage.shiftBits(); });

// getMonth counts from 0, so January crosses as 1. The clock's 250 milliseconds cross as 250000
// microseconds.
EM_JS(void, veka_js_local_time, (int* fields), {
  const now = new Date();
  const values = [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(),
                  now.getMinutes(), now.getSeconds(), now.getMilliseconds() * 1000];
  HEAP32.set(values, fields >> 2);
});

EM_JS(double, veka_js_file_size, (const char* name),
      { return Module.vekaPage.fileSize(UTF8ToString(name)); });

EM_JS(void, veka_js_copy_file, (const char* name, std::uint8_t* into),
      { HEAPU8.set(Module.vekaPage.fileBytes(UTF8ToString(name)), into); });

EM_JS(void, veka_js_random_bits, (std::uint32_t* halves), {
  crypto.getRandomValues(HEAPU32.subarray(halves >> 2, (halves >> 2) + 2));
});

namespace veka::page {

void SetLook() {
  veka_js_set_look(kPcPalette.data(), kPcColors, kCp437ToUnicode.data(),
                   static_cast<int>(kCp437ToUnicode.size()));
}

void Present(const std::uint8_t* video, int border, int cursor_row, int cursor_column,
             bool cursor_shown) {
  veka_js_present(video, kVideoBytes, border, cursor_row, cursor_column, cursor_shown ? 1 : 0);
}

int TakeKeys(KeyRecord* records, int capacity) {
  // The script sees the records as one flat run of integers from the first one's kind on; padding
  // or a fifth field would put the later records out of step.
  static_assert(sizeof(KeyRecord) == 4 * sizeof(std::int32_t));
  return veka_js_take_keys(&records->kind, capacity);
}

void WaitForKey(double milliseconds) { veka_js_wait_for_key(milliseconds); }

void WaitForShiftChange(std::uint16_t from, double milliseconds) {
  veka_js_wait_for_shift_change(from, milliseconds);
}

void Sleep(double milliseconds) { veka_js_sleep(milliseconds); }

void Tone(double frequency, double units) { veka_js_tone(frequency, units); }

void CutTone() { veka_js_cut_tone(); }

std::uint16_t ShiftBits() { return static_cast<std::uint16_t>(veka_js_shift_bits()); }

void LocalTime(int fields[kLocalTimeFields]) { veka_js_local_time(fields); }

double FileSize(const std::string& name) { return veka_js_file_size(name.c_str()); }

void CopyFile(const std::string& name, std::uint8_t* into) { veka_js_copy_file(name.c_str(), into); }

std::uint64_t RandomBits() {
  std::uint32_t halves[2] = {0, 0};
  veka_js_random_bits(halves);
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(halves[0]) << 32) | halves[1];
}

}  // namespace veka::page
