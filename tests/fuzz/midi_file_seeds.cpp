// Writes the MIDI reader tests' fixtures, readable and broken, into the folder given, one
// file each: the fuzz target's seed corpus.
#include <cstdio>
#include <fstream>
#include <string>

#include "midi_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: midi-file-seeds FOLDER\n");
    return 2;
  }
  int count = 0;
  auto write = [&](const Tindral::testing::Bytes& bytes) {
    const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(count++) + ".mid";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  for (const auto& file : Tindral::testing::readableMidiFiles()) write(file.bytes);
  for (const auto& file : Tindral::testing::brokenMidiFiles()) write(file.bytes);
  std::printf("midi-file-seeds: %d files in %s\n", count, argv[1]);
  return 0;
}
