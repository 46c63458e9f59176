// The structural check that keeps damaged MIDI files away from libsmf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render/midi_file_check.h"

namespace Tindral {
namespace {

// Hex digits in pairs; blanks only group them for reading.
std::vector<unsigned char> fromHex(const std::string& text) {
  std::string hex;
  for (char c : text) {
    if (c != ' ') hex += c;
  }
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// A header (type, track count) followed by one track chunk holding `events`.
std::vector<unsigned char> file(const std::string& header, const std::string& events) {
  std::vector<unsigned char> bytes = fromHex("4D546864 00000006 " + header + " 01E0");
  const std::vector<unsigned char> body = fromHex(events);
  const std::vector<unsigned char> chunk = fromHex("4D54726B");
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  const auto size = static_cast<uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(size >> shift));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

TEST(MidiFileCheck, AcceptsWellFormedTracks) {
  // Notes with running status, a controller, a program change, a tempo, a system exclusive.
  EXPECT_EQ(midiFileProblem(
                file("0000 0001", "00903C64 10 3C00 00B00140 00C005 00FF510307A120 00F0037E7FF7 00FF2F00")),
            "");
  // Stray bytes after the last chunk are tolerated.
  std::vector<unsigned char> padded = file("0000 0001", "00FF2F00");
  padded.push_back(0);
  EXPECT_EQ(midiFileProblem(padded), "");
}

TEST(MidiFileCheck, RejectsWhatLibsmfCannotSurvive) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> cut = file("0000 0001", "00903C64 10803C00 00FF2F00");
  cut.resize(cut.size() - 3);
  const Case cases[] = {
      {"no header", fromHex("4D546864 00000006 0000")},
      {"not a MIDI file", fromHex("68656C6C6F0A")},
      {"type 2", file("0002 0001", "00FF2F00")},
      {"no tracks declared", file("0000 0000", "00FF2F00")},
      {"type 0 with two tracks", file("0000 0002", "00FF2F00")},
      {"chunk cut short", cut},
      {"track without end", file("0000 0001", "00903C64 10803C00")},
      {"escaped event", file("0000 0001", "00F70190 00FF2F00")},
      {"data without status", file("0000 0001", "003C64 00FF2F00")},
      {"status inside a message", file("0000 0001", "00903C90 00FF2F00")},
      {"message cut by the chunk end", file("0000 0001", "00FF2F00 00903C")},
      {"tempo of the wrong length", file("0000 0001", "00FF5102A120 00FF2F00")},
      {"meta longer than the track", file("0000 0001", "00FF0110 41 00FF2F00")},
      {"delta time of five bytes", file("0000 0001", "8080808000 903C64 00FF2F00")},
      {"events after the end", file("0000 0001", "00FF2F00 00903C64")},
      {"system message in a track", file("0000 0001", "00F8 00FF2F00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(midiFileProblem(c.bytes), "");
  }
}

}  // namespace
}  // namespace Tindral
