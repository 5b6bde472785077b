/*
 * Puts its feed on the clock alone at construction, so tones are timed without a device.
 */
#include "platform/sound/feed/silent_output.h"

#include <utility>

namespace veka {

SilentOutput::SilentOutput(std::string notice, WaitCheck check)
    : notice_(std::move(notice)), feed_(kTimelineRate, std::move(check)) {
  feed_.KeepTimeAlone();
}

std::string SilentOutput::TakeNotice() { return std::exchange(notice_, std::string()); }

}  // namespace veka
