// Sizes of the stream sample formats.
#include "platform/device_format.h"

namespace Tindral::platform {

int bytesPerSample(SampleFormat format) {
  switch (format) {
    case SampleFormat::kFloat32:
    case SampleFormat::kInt32:
      return 4;
    case SampleFormat::kInt24Packed:
      return 3;
    case SampleFormat::kInt16:
      return 2;
    case SampleFormat::kOther:
      break;
  }
  return 0;
}

}  // namespace Tindral::platform
