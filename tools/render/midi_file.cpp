// Standard MIDI files: chunks by their length, track events with running status, the tempo
// map, and the file read with its size limit.
#include "tools/render/midi_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "tools/render/message_text.h"

namespace Tindral {

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 beats a minute

uint32_t bigEndian16(const unsigned char* at) {
  return (uint32_t{at[0]} << 8) | uint32_t{at[1]};
}

uint32_t bigEndian32(const unsigned char* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

std::string hexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  return text;
}

// A chunk's four-letter name as text, or in hex when it is not printable.
std::string chunkName(const unsigned char* at) {
  bool printable = true;
  for (int i = 0; i < 4; ++i) printable = printable && at[i] >= 0x20 && at[i] < 0x7F;
  char text[16];
  if (printable) {
    std::snprintf(text, sizeof text, "\"%c%c%c%c\"", at[0], at[1], at[2], at[3]);
  } else {
    std::snprintf(text, sizeof text, "0x%02X%02X%02X%02X", at[0], at[1], at[2], at[3]);
  }
  return text;
}

// What the merge and the tempo map need of a track event: channel messages, tempo changes
// and time signatures (which begin a new section of the tempo map, as tempo changes do).
struct TrackEvent {
  enum class Kind : uint8_t { Channel, Tempo, Meter };
  uint64_t tick = 0;
  Kind kind = Kind::Channel;
  uint8_t bytes[3] = {0, 0, 0};  // the message, or the tempo's three bytes
};

// Walks one track chunk, appending its events with their absolute ticks.
class TrackReader {
 public:
  TrackReader(std::span<const unsigned char> bytes, size_t fileOffset, uint32_t number,
              std::vector<TrackEvent>& events)
      : bytes_(bytes), fileOffset_(fileOffset), number_(number), events_(events) {}

  // Empty when the track is well formed, else where and what is wrong.
  std::string read() {
    while (at_ < bytes_.size()) {
      eventStart_ = at_;
      uint32_t delta = 0;
      if (!readQuantity(delta))
        return problem(at_ >= bytes_.size() ? "cut short inside a delta time"
                                            : "delta time longer than four bytes");
      tick_ += delta;
      if (at_ >= bytes_.size()) return problem("cut short after a delta time");
      std::string failure = readEvent();
      if (!failure.empty()) return failure;
      if (ended_) {
        return at_ == bytes_.size() ? "" : problem("events after the end-of-track event");
      }
    }
    return problem("no end-of-track event");
  }

 private:
  std::string problem(const std::string& what) const {
    return "track " + std::to_string(number_) + " at byte " + std::to_string(fileOffset_ + eventStart_) +
           ": " + what;
  }

  // A variable-length quantity of at most four bytes.
  bool readQuantity(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_ >= bytes_.size()) return false;
      const unsigned char byte = bytes_[at_++];
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80u) == 0) return true;
    }
    return false;
  }

  std::string readEvent() {
    unsigned status = bytes_[at_];
    if (status < 0x80) {
      // Running status: the previous channel message's status applies again.
      if (running_ == 0) return problem("data byte " + hexByte(status) + " without a running status");
      status = running_;
    } else {
      ++at_;
    }
    if (status == 0xFF) return readMeta();
    if (status == 0xF0 || status == 0xF7) return readSystemExclusive();
    if (status > 0xF0) return problem("system message " + hexByte(status) + " inside a track");
    return readChannel(status);
  }

  std::string readChannel(unsigned status) {
    running_ = status;
    const unsigned kind = status & 0xF0u;
    const size_t dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    if (dataBytes > bytes_.size() - at_) return problem("cut short inside a channel message");
    TrackEvent event;
    event.tick = tick_;
    event.bytes[0] = static_cast<uint8_t>(status);
    for (size_t i = 0; i < dataBytes; ++i) {
      const unsigned char data = bytes_[at_ + i];
      if (data >= 0x80) return problem("status byte " + hexByte(data) + " inside a channel message");
      event.bytes[1 + i] = data;
    }
    at_ += dataBytes;
    events_.push_back(event);
    return "";
  }

  // Both forms (F0 ..., and the F7 escape that carries any bytes) are skipped by length.
  std::string readSystemExclusive() {
    running_ = 0;
    uint32_t length = 0;
    if (!readQuantity(length) || length > bytes_.size() - at_)
      return problem("cut short inside a system exclusive event");
    at_ += length;
    return "";
  }

  std::string readMeta() {
    running_ = 0;
    if (at_ >= bytes_.size()) return problem("cut short inside a meta event");
    const unsigned type = bytes_[at_++];
    uint32_t length = 0;
    if (!readQuantity(length) || length > bytes_.size() - at_)
      return problem("cut short inside a meta event");
    const unsigned char* data = bytes_.data() + at_;
    at_ += length;

    // The meta events with a fixed size; every other type is skipped whatever its length.
    const char* name = nullptr;
    uint32_t expected = 0;
    switch (type) {
      case 0x2F:
        name = "end-of-track";
        break;
      case 0x51:
        name = "tempo";
        expected = 3;
        break;
      case 0x58:
        name = "time signature";
        expected = 4;
        break;
      case 0x59:
        name = "key signature";
        expected = 2;
        break;
      default:
        return "";
    }
    if (length != expected) {
      return problem(std::string(name) + " event of length " + std::to_string(length) + " (" +
                     std::to_string(expected) + " expected)");
    }
    if (type == 0x2F) {
      ended_ = true;
    } else if (type == 0x51) {
      if (data[0] == 0 && data[1] == 0 && data[2] == 0)
        return problem("tempo of 0 microseconds per quarter note");
      events_.push_back({tick_, TrackEvent::Kind::Tempo, {data[0], data[1], data[2]}});
    } else if (type == 0x58) {
      events_.push_back({tick_, TrackEvent::Kind::Meter, {0, 0, 0}});
    }
    return "";
  }

  std::span<const unsigned char> bytes_;
  size_t fileOffset_;
  uint32_t number_;
  std::vector<TrackEvent>& events_;
  size_t at_ = 0;
  size_t eventStart_ = 0;
  uint64_t tick_ = 0;  // at most 2^28 per event and a few million events: far from overflow
  unsigned running_ = 0;
  bool ended_ = false;
};

// The header's time division: ticks per quarter note, whose length the tempo sets, or SMPTE
// frames per second and ticks per frame, a fixed number of ticks per second.
struct Division {
  uint32_t ticksPerQuarter = 0;
  double ticksPerSecond = 0.0;  // SMPTE only
};

std::string readDivision(uint32_t word, Division& division) {
  if ((word & 0x8000u) == 0) {
    if (word == 0) return "time division of 0 ticks per quarter note";
    division.ticksPerQuarter = word;
    return "";
  }
  const int framesPerSecond = -static_cast<int>(static_cast<int8_t>(word >> 8));
  const uint32_t ticksPerFrame = word & 0xFFu;
  // 29 stands for 30 drop-frame, which runs at 30000/1001 frames a second.
  double frameRate = 0.0;
  if (framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 30) frameRate = framesPerSecond;
  if (framesPerSecond == 29) frameRate = 30000.0 / 1001.0;
  if (frameRate == 0.0) {
    return "SMPTE time division of " + std::to_string(framesPerSecond) +
           " frames per second (24, 25, 29 or 30 expected)";
  }
  if (ticksPerFrame == 0) return "SMPTE time division of 0 ticks per frame";
  division.ticksPerSecond = frameRate * ticksPerFrame;
  return "";
}

// Seconds of a tick in a metrical file: from the start of the section of the tempo map it
// falls in, at that section's tempo. Sections start at every tempo change and time signature.
struct TempoSection {
  uint64_t tick = 0;
  double seconds = 0.0;
  uint32_t tempo = kDefaultTempo;

  double secondsAt(uint64_t at, uint32_t ticksPerQuarter) const {
    return seconds + static_cast<double>(at - tick) *
                         (static_cast<double>(tempo) / (static_cast<double>(ticksPerQuarter) * 1000000.0));
  }
};

std::vector<MidiFileMessage> timeMessages(std::vector<TrackEvent>& events, const Division& division) {
  // Tracks were appended one after the other, so a stable sort by tick merges them with
  // simultaneous events in track order, and in file order within a track.
  std::stable_sort(events.begin(), events.end(),
                   [](const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });
  std::vector<MidiFileMessage> messages;
  TempoSection section;
  for (const TrackEvent& event : events) {
    if (event.kind != TrackEvent::Kind::Channel) {
      if (division.ticksPerQuarter == 0) continue;  // SMPTE time does not follow the tempo
      if (event.tick != section.tick) {
        section.seconds = section.secondsAt(event.tick, division.ticksPerQuarter);
        section.tick = event.tick;
      }
      if (event.kind == TrackEvent::Kind::Tempo) {
        section.tempo = (uint32_t{event.bytes[0]} << 16) | (uint32_t{event.bytes[1]} << 8) | event.bytes[2];
      }
      continue;
    }
    MidiFileMessage message;
    message.seconds = division.ticksPerQuarter != 0
                          ? section.secondsAt(event.tick, division.ticksPerQuarter)
                          : static_cast<double>(event.tick) / division.ticksPerSecond;
    message.status = event.bytes[0];
    message.data1 = event.bytes[1];
    message.data2 = event.bytes[2];
    messages.push_back(message);
  }
  return messages;
}

}  // namespace

MidiFileParse parseMidiFile(std::span<const unsigned char> bytes) {
  MidiFileParse result;
  auto fail = [&result](std::string problem) {
    result.problem = std::move(problem);
    return result;
  };
  if (bytes.size() < kChunkHeaderBytes || std::memcmp(bytes.data(), "MThd", 4) != 0) {
    return fail("not a standard MIDI file (it does not begin with \"MThd\")");
  }
  const uint32_t headerLength = bigEndian32(&bytes[4]);
  if (headerLength < 6)
    return fail("header chunk of " + std::to_string(headerLength) + " bytes (at least 6 expected)");
  if (headerLength > bytes.size() - kChunkHeaderBytes) return fail("cut short inside the header chunk");
  const unsigned char* header = &bytes[kChunkHeaderBytes];
  const uint32_t format = bigEndian16(header);
  const uint32_t declaredTracks = bigEndian16(header + 2);
  if (format > 1) return fail("type " + std::to_string(format) + " (only types 0 and 1 are read)");
  if (declaredTracks == 0) return fail("the header declares no tracks");
  if (format == 0 && declaredTracks != 1) {
    return fail("type 0 with " + std::to_string(declaredTracks) + " tracks declared (type 0 has one)");
  }
  Division division;
  std::string problem = readDivision(bigEndian16(header + 4), division);
  if (!problem.empty()) return fail(problem);

  std::vector<TrackEvent> events;
  uint32_t tracks = 0;
  size_t offset = kChunkHeaderBytes + headerLength;  // a longer header's extra bytes are skipped
  // Fewer bytes than a chunk header after the last chunk are ignored (padding), and so is
  // a damaged chunk after the last declared track; a track chunk beyond those is refused.
  while (bytes.size() - offset >= kChunkHeaderBytes) {
    const unsigned char* chunk = &bytes[offset];
    const uint32_t length = bigEndian32(chunk + 4);
    const size_t remaining = bytes.size() - offset - kChunkHeaderBytes;
    if (length > remaining) {
      // Whatever follows the last declared track is not part of the file's music.
      if (tracks == declaredTracks) break;
      return fail("cut short: the " + chunkName(chunk) + " chunk at byte " + std::to_string(offset) +
                  " declares " + std::to_string(length) + " bytes, " + std::to_string(remaining) + " follow");
    }
    if (std::memcmp(chunk, "MTrk", 4) == 0) {
      ++tracks;
      if (tracks > declaredTracks) {
        return fail("more track chunks than the " + std::to_string(declaredTracks) + " the header declares");
      }
      TrackReader reader(bytes.subspan(offset + kChunkHeaderBytes, length), offset + kChunkHeaderBytes,
                         tracks, events);
      problem = reader.read();
      if (!problem.empty()) return fail(problem);
    }
    offset += kChunkHeaderBytes + length;
  }
  if (tracks < declaredTracks) {
    return fail("cut short: the header declares " + std::to_string(declaredTracks) +
                " tracks, the file holds " + std::to_string(tracks));
  }
  result.messages = timeMessages(events, division);
  return result;
}

MidiFileParse loadMidiFile(const std::string& path) {
  MidiFileParse result;
  const std::string shown = quotedIfNeeded(path);  // one line even for a name with a line break
  auto systemReason = [] { return std::system_category().message(errno); };
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    result.problem = "cannot open MIDI file " + shown + ": " + systemReason();
    return result;
  }
  std::vector<unsigned char> bytes;
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    result.problem = "cannot read MIDI file " + shown + ": " + systemReason();
  } else if (S_ISDIR(status.st_mode)) {
    result.problem = "MIDI file " + shown + " is a folder";
  } else if (S_ISREG(status.st_mode) && static_cast<uintmax_t>(status.st_size) > kMaxMidiFileBytes) {
    result.problem = "MIDI file " + shown + " is too large (" + std::to_string(status.st_size) +
                     " bytes, at most " + std::to_string(kMaxMidiFileBytes) + ")";
  } else {
    // Read up to one byte past the limit, so that a file that grows, or one that is not a
    // regular file, is held to it as well.
    bytes.resize(S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) + 1 : size_t{1} << 16);
    size_t filled = 0;
    while (result.problem.empty()) {
      if (filled == bytes.size()) {
        if (bytes.size() > kMaxMidiFileBytes) {
          result.problem = "MIDI file " + shown + " is too large (more than " +
                           std::to_string(kMaxMidiFileBytes) + " bytes)";
          break;
        }
        bytes.resize(std::min(bytes.size() * 2, kMaxMidiFileBytes + 1));
      }
      const ssize_t count = ::read(file, bytes.data() + filled, bytes.size() - filled);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) result.problem = "cannot read MIDI file " + shown + ": " + systemReason();
      if (count <= 0) break;
      filled += static_cast<size_t>(count);
    }
    bytes.resize(filled);
  }
  ::close(file);
  if (!result.problem.empty()) return result;
  result = parseMidiFile(bytes);
  if (!result.messages) result.problem = "MIDI file " + shown + ": " + result.problem;
  return result;
}

}  // namespace Tindral
