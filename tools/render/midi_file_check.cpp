// Walking the chunks and track events of a standard MIDI file without interpreting them.
#include "tools/render/midi_file_check.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace Tindral {

namespace {

// Walks the raw bytes and returns the first problem as short text, or an empty string when there
// is none. midiFileProblem checks the header, then steps from chunk to chunk and hands the body of
// each MTrk chunk to trackProblem, which steps from event to event. Delta times and lengths go
// through readQuantity, which moves the shared position forward. Nothing is kept between calls,
// and lengths are compared with the bytes left before they are stepped over.
uint32_t bigEndian32(const unsigned char* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

// Reads a variable-length quantity (at most four bytes) at `at`, advancing it.
bool readQuantity(const unsigned char* data, size_t size, size_t& at, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= size) return false;
    const unsigned char byte = data[at++];
    // Each byte adds seven bits, high group first: 0x81 0x48 gives 1 x 128 + 72 = 200. Four bytes
    // hold at most 268435455, so the value cannot overflow.
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The length a meta event of this type must have, or -1 when any length is fine.
int64_t requiredMetaLength(unsigned char type) {
  switch (type) {
    case 0x2F:
      return 0;  // end of track
    case 0x51:
      return 3;  // tempo
    case 0x58:
      return 4;  // time signature
    case 0x59:
      return 2;  // key signature
    default:
      return -1;
  }
}

// Returns an empty string only when an end-of-track event finishes exactly at the last byte;
// running out of bytes first is a problem too.
std::string trackProblem(const unsigned char* data, size_t size) {
  size_t at = 0;
  unsigned char running = 0;
  while (at < size) {
    uint32_t delta = 0;
    if (!readQuantity(data, size, at, delta) || at >= size) return "bad delta time";
    unsigned char status = data[at];
    // A byte below 0x80 is already the first data byte of a message under running status, so it is
    // left unread for the channel branch.
    if (status < 0x80) {
      if (running == 0) return "data byte without a status";
      status = running;
    } else {
      ++at;
    }
    if (status == 0xFF) {
      running = 0;
      if (at >= size) return "cut-short meta event";
      const unsigned char type = data[at++];
      uint32_t length = 0;
      // The position never passes size, so size - at cannot wrap; at + length is avoided for the
      // same reason.
      if (!readQuantity(data, size, at, length) || length > size - at) return "cut-short meta event";
      const int64_t required = requiredMetaLength(type);
      if (required >= 0 && length != required) return "meta event of the wrong length";
      at += length;
      if (type == 0x2F) return at == size ? "" : "events after the end of the track";
    } else if (status == 0xF0) {
      running = 0;
      uint32_t length = 0;
      if (!readQuantity(data, size, at, length) || length > size - at)
        return "cut-short system exclusive event";
      at += length;
    } else if (status >= 0xF1) {
      return status == 0xF7 ? "escaped events (F7) are not supported" : "system message inside a track";
    } else {
      running = status;
      const size_t dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (dataBytes > size - at) return "cut-short channel message";
      for (size_t i = 0; i < dataBytes; ++i) {
        if (data[at + i] >= 0x80) return "status byte inside a channel message";
      }
      at += dataBytes;
    }
  }
  return "track without an end-of-track event";
}

}  // namespace

std::string midiFileProblem(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0 || bigEndian32(&bytes[4]) != 6) {
    return "no MIDI file header";
  }
  const uint32_t format = (uint32_t{bytes[8]} << 8) | bytes[9];
  const uint32_t tracks = (uint32_t{bytes[10]} << 8) | bytes[11];
  const uint32_t division = (uint32_t{bytes[12]} << 8) | bytes[13];
  if (format > 1) return "type " + std::to_string(format) + ", only types 0 and 1 are read";
  if (tracks == 0 || (format == 0 && tracks != 1)) return "bad number of tracks";
  if (division == 0) return "no time division";
  size_t offset = 14;
  // The offset never passes the end, because each length is checked before it is added; the
  // subtraction therefore cannot wrap.
  while (bytes.size() - offset >= 8) {  // a few stray bytes after the last chunk are ignored
    const uint64_t length = bigEndian32(&bytes[offset + 4]);
    if (length > bytes.size() - offset - 8) return "cut short";
    if (std::memcmp(&bytes[offset], "MTrk", 4) == 0) {
      std::string problem = trackProblem(&bytes[offset + 8], static_cast<size_t>(length));
      if (!problem.empty()) return problem;
    }
    offset += 8 + static_cast<size_t>(length);
  }
  return "";
}

}  // namespace Tindral
