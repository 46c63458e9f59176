// Small standard MIDI files built from hex text: the cases the reader's tests check, which
// also seed the fuzz target's corpus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tindral::testing {

using Bytes = std::vector<unsigned char>;

// Hex digits in pairs; blanks only group them for reading.
inline Bytes fromHex(std::string_view text) {
  // Blanks are dropped before pairing, so they may stand anywhere, even between the two digits of
  // a byte.
  std::string hex;
  for (char c : text) {
    if (c != ' ') hex += c;
  }
  Bytes bytes;
  // The bound i + 1 leaves out a last digit without a partner, so an odd number of digits yields
  // one byte less and no error.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline std::string repeatHex(std::string_view hex, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += hex;
  return text;
}

// A chunk: four-letter id, 32-bit big-endian length, the body.
inline Bytes chunk(std::string_view id, std::string_view bodyHex) {
  // The length field is counted from the body and so matches it. A chunk with a false length has
  // to be cut afterwards or written as raw hex, as brokenMidiFiles() does.
  const Bytes body = fromHex(bodyHex);
  Bytes bytes(id.begin(), id.end());
  const auto size = static_cast<uint32_t>(body.size());
  // Highest byte first: a body of 300 bytes gives 00 00 01 2C. The cast keeps the low eight bits
  // of each shifted value.
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(size >> shift));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// No end-of-track event is added. Each case writes its own 00FF2F00, which is what lets one of
// them leave it out.
inline Bytes track(std::string_view eventsHex) {
  return chunk("MTrk", eventsHex);
}

// The header chunk (type, declared tracks, division word) followed by `chunks`.
inline Bytes midiFile(int type, int tracks, uint16_t division, const std::vector<Bytes>& chunks) {
  // The count in `tracks` is written as given and not compared with `chunks`, so a case can
  // declare more or fewer tracks than it holds.
  Bytes bytes = fromHex("4D546864 00000006");
  // Each value becomes two bytes, high one first: the division 0xE728 is written as E7 28.
  for (int value : {type, tracks, static_cast<int>(division)}) {
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value));
  }
  for (const Bytes& c : chunks) bytes.insert(bytes.end(), c.begin(), c.end());
  return bytes;
}

// Bytes is only an alias of a std::vector, so argument-dependent lookup does not search this
// namespace. Code outside it needs a using-directive to find this operator.
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 480 ticks per quarter note: at the initial 120 beats a minute a tick is 1/960 s, and
// the delta 83 60 (480 ticks) is half a second.
constexpr uint16_t kTicks480 = 0x01E0;

// The status keeps its channel in the low four bits (0x91 is a note-on on the second channel).
// Messages with a single data byte have 0 in data2, and seconds count from the start of the file,
// not from the previous message.
struct ExpectedMessage {
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
  double seconds;
};

// Only channel messages are listed, in the order the reader must return them. Tempo, text and
// system exclusive events show up solely through the times of the messages after them.
struct ReadableMidi {
  const char* what;
  Bytes bytes;
  std::vector<ExpectedMessage> messages;
};

// The description is more than a trace label: midi_file_test.cpp also picks the cut track by it.
struct BrokenMidi {
  const char* what;
  Bytes bytes;
  const char* problem;  // a part of the reader's message
};

inline std::vector<ReadableMidi> readableMidiFiles() {
  // A note held for 480 ticks, half a second at the initial tempo. It serves the cases whose point
  // lies outside the track's events.
  const Bytes note = track("00 903C64 8360 803C00 00FF2F00");
  // Delta times and lengths carry seven bits a byte: 81 48 is 1 * 128 + 72 = 200, and 82 2C is 2 *
  // 128 + 44 = 300. In an SMPTE division the high byte is the negative frame rate: E7 28 is -25
  // and 40, so 1000 ticks a second, and the deltas 83 74 (500) and 87 68 (1000) end at 0.5 and 1.5
  // s. E3 is -29, which stands for 30 drop-frame, or 30000/1001 frames a second.
  return {
      {"type 0, running status for notes and one-byte messages",
       midiFile(0, 1, kTicks480, {track("00 903C64 8360 3C00 00 C005 00 07 00 D040 00 30 00FF2F00")}),
       {{0x90, 60, 100, 0.0},
        {0x90, 60, 0, 0.5},
        {0xC0, 5, 0, 0.5},
        {0xC0, 7, 0, 0.5},
        {0xD0, 0x40, 0, 0.5},
        {0xD0, 0x30, 0, 0.5}}},
      {"tempo change mid-file: one second per quarter after the first half second",
       midiFile(0, 1, kTicks480, {track("00 903C64 8360 FF5103 0F4240 8360 803C00 8360 903E64 00FF2F00")}),
       {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 1.5}, {0x90, 62, 100, 2.5}}},
      {"type 1: the first track's tempo paces the second",
       midiFile(
           1, 2, kTicks480,
           {track("00 FF5103 03D090 00 FF580404021808 00FF2F00"), track("8360 913C64 8360 813C00 00FF2F00")}),
       {{0x91, 60, 100, 0.25}, {0x81, 60, 0, 0.5}}},
      {"simultaneous events of two tracks come in track order",
       midiFile(1, 2, kTicks480, {track("8360 904064 00FF2F00"), track("00 913C64 8360 913E64 00FF2F00")}),
       {{0x91, 60, 100, 0.0}, {0x90, 64, 100, 0.5}, {0x91, 62, 100, 0.5}}},
      {"an unknown chunk before the track is skipped",
       midiFile(0, 1, kTicks480, {chunk("XFIH", "0102030405"), note}),
       {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 0.5}}},
      {"a copyright text of 200 bytes",
       midiFile(0, 1, kTicks480, {track("00 FF02 8148" + repeatHex("41", 200) + " 00 903C64 00FF2F00")}),
       {{0x90, 60, 100, 0.0}}},
      {"system exclusive events, long ones and the F7 escape form",
       midiFile(0, 1, kTicks480,
                {track("00 F005 7E7F0901F7 00 F702 F301 00 F0822C" + repeatHex("11", 300) +
                       " 8360 903C64 00FF2F00")}),
       {{0x90, 60, 100, 0.5}}},
      {"SMPTE 25 frames of 40 ticks: 1000 ticks a second, whatever the tempo",
       midiFile(0, 1, 0xE728, {track("00 FF5103 0F4240 8374 903C64 8768 803C00 00FF2F00")}),
       {{0x90, 60, 100, 0.5}, {0x80, 60, 0, 1.5}}},
      {"SMPTE 30 drop-frame of 80 ticks",
       midiFile(0, 1, 0xE350, {track("9260 903C64 00FF2F00")}),
       {{0x90, 60, 100, 2400.0 / (30000.0 / 1001.0 * 80.0)}}},
      {"a longer header and padding after the last chunk",
       fromHex("4D546864 00000008 0000 0001 01E0 ABCD") + note + fromHex("000000"),
       {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 0.5}}},
      {"bytes after the last declared track that form no chunk",
       midiFile(0, 1, kTicks480, {note}) + fromHex("DEADBEEF FFFFFFFF 0102"),
       {{0x90, 60, 100, 0.0}, {0x80, 60, 0, 0.5}}},
  };
}

inline std::vector<BrokenMidi> brokenMidiFiles() {
  // The events take 13 bytes and the whole chunk 21, counting its id and length. The expected
  // messages below quote both numbers, so changing this track means changing them too.
  const Bytes note = track("00 903C64 8360 803C00 00FF2F00");
  Bytes cutTrack = midiFile(0, 1, kTicks480, {note});
  // Five bytes go from the end while the length field still says 13, so 8 of the body remain. The
  // chunk starts at byte 14, right behind the 8 + 6 bytes of the header chunk.
  cutTrack.resize(cutTrack.size() - 5);
  // The header and chunk length are right here, so the events alone are at fault. They start at
  // byte 22 (14 for the header, 8 for the chunk's id and length).
  auto oneTrack = [](std::string_view events) { return midiFile(0, 1, kTicks480, {track(events)}); };
  // A reported position is where the event begins, at its delta time: in 00 903C90 the stray 0x90
  // is byte 25, but the message says 22. The length cases declare more than is left, such as 16
  // bytes (FF0110) with 5 following. The five-byte delta has the continuation bit set in four
  // bytes in a row.
  return {
      {"empty", {}, "not a standard MIDI file"},
      {"text", fromHex("68656C6C6F0A"), "not a standard MIDI file"},
      {"header of 4 bytes", fromHex("4D546864 00000004 0000 0001") + note, "header chunk of 4 bytes"},
      {"header cut short", fromHex("4D546864 00000006 0000"), "cut short inside the header"},
      {"type 2", midiFile(2, 1, kTicks480, {note}), "type 2"},
      {"no tracks declared", midiFile(1, 0, kTicks480, {note}), "declares no tracks"},
      {"type 0 with two tracks", midiFile(0, 2, kTicks480, {note, note}), "type 0 with 2 tracks"},
      {"division of 0 ticks", midiFile(0, 1, 0, {note}), "0 ticks per quarter note"},
      {"SMPTE at 31 frames a second", midiFile(0, 1, 0xE128, {note}), "31 frames per second"},
      {"SMPTE with 0 ticks per frame", midiFile(0, 1, 0xE700, {note}), "0 ticks per frame"},
      {"track chunk cut short", cutTrack,
       "cut short: the \"MTrk\" chunk at byte 14 declares 13 bytes, 8 follow"},
      {"unknown chunk cut short", midiFile(0, 1, kTicks480, {fromHex("00010203 00000040")}) + note,
       "the 0x00010203 chunk at byte 14 declares 64 bytes, 21 follow"},
      {"fewer tracks than declared", midiFile(1, 2, kTicks480, {note}),
       "declares 2 tracks, the file holds 1"},
      {"more tracks than declared", midiFile(1, 1, kTicks480, {note, note}), "more track chunks than the 1"},
      {"track without its end", oneTrack("00 903C64 8360 803C00"), "no end-of-track event"},
      {"events after the end of the track", oneTrack("00FF2F00 00903C64"), "events after the end-of-track"},
      {"data byte without a status", oneTrack("00 3C64 00FF2F00"), "data byte 0x3C without a running status"},
      {"running status ends at a meta event", oneTrack("00 903C64 00 FF0100 00 3C00 00FF2F00"),
       "without a running status"},
      {"status byte inside a message", oneTrack("00 903C90 00FF2F00"),
       "track 1 at byte 22: status byte 0x90 inside a channel message"},
      {"message cut by the chunk end", oneTrack("00FF0100 00 903C"), "cut short inside a channel message"},
      {"delta time of five bytes", oneTrack("8080808000 903C64 00FF2F00"),
       "delta time longer than four bytes"},
      {"delta time cut by the chunk end", oneTrack("00 903C64 8080"), "cut short inside a delta time"},
      {"tempo of two bytes", oneTrack("00 FF5102 A120 00FF2F00"), "tempo event of length 2 (3 expected)"},
      {"tempo of zero", oneTrack("00 FF5103 000000 00FF2F00"), "tempo of 0 microseconds"},
      {"end of track with a data byte", oneTrack("00 FF2F01 00"),
       "end-of-track event of length 1 (0 expected)"},
      {"meta event longer than the track", oneTrack("00 FF0110 41 00FF2F00"),
       "cut short inside a meta event"},
      {"system exclusive longer than the track", oneTrack("00 F07F 00FF2F00"),
       "cut short inside a system exclusive event"},
      {"system message in a track", oneTrack("00 F8 00FF2F00"), "system message 0xF8 inside a track"},
  };
}

}  // namespace Tindral::testing
