// Speed of the MIDI file reader on a large type 1 file: four tracks of notes with running
// status, tempo changes and text events. `bytes_per_second` is file bytes read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tools/render/midi_file.h"

namespace Tindral {
namespace {

void appendQuantity(std::vector<unsigned char>& out, uint32_t value) {
  unsigned char bytes[4];
  int count = 0;
  do {
    bytes[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(bytes[--count] | 0x80);
  out.push_back(bytes[0]);
}

// About 1.2 MB: 4 tracks of 50000 notes each (on and off), a tempo change every 1000 notes.
std::vector<unsigned char> largeFile() {
  std::vector<unsigned char> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, 0x01, 0xE0};
  for (int t = 0; t < 4; ++t) {
    std::vector<unsigned char> track = {0x00, 0xFF, 0x03, 0x05, 'p', 'i', 'a', 'n', 'o'};
    for (int n = 0; n < 50000; ++n) {
      if (n % 1000 == 0) {
        const uint32_t tempo = 400000 + static_cast<uint32_t>(n % 7000) * 20;
        track.insert(track.end(),
                     {0x00, 0xFF, 0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                      static_cast<unsigned char>(tempo >> 8), static_cast<unsigned char>(tempo)});
        track.insert(track.end(), {0x00, static_cast<unsigned char>(0x90 | t)});
      } else {
        track.push_back(0x00);
      }
      track.insert(track.end(), {static_cast<unsigned char>(36 + n % 48), 100});
      appendQuantity(track, 120 + n % 7);
      track.insert(track.end(), {static_cast<unsigned char>(36 + n % 48), 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    for (int shift = 24; shift >= 0; shift -= 8)
      file.push_back(static_cast<unsigned char>(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
  }
  return file;
}

void BM_MidiFileParseLarge(benchmark::State& state) {
  const std::vector<unsigned char> file = largeFile();
  for (auto _ : state) {
    MidiFileParse parse = parseMidiFile(file);
    if (!parse.messages || parse.messages->size() != 400000) state.SkipWithError("the file was not read");
    benchmark::DoNotOptimize(parse);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_MidiFileParseLarge)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Tindral
