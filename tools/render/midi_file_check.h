// A structural check of standard MIDI file bytes, done before the file is handed to libsmf.
#pragma once

#include <string>
#include <vector>

namespace Tindral {

// Empty when the header describes a type 0 or 1 file, every chunk lies inside the file and
// every track is a well-formed sequence of events ending in end-of-track; otherwise a short
// description of the first problem. libsmf reads past the end of a cut-short chunk, stops
// the process on some malformed tracks (and on F7 escape events) and leaks on a bad
// header, so only files that pass this check reach it.
std::string midiFileProblem(const std::vector<unsigned char>& bytes);

}  // namespace Tindral
