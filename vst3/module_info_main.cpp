// tindral-moduleinfo FILE: the build step that writes the bundle's moduleinfo.json.
#include <cstdio>
#include <string>

#include "vst3/module_info.h"

// Builds the text in memory before opening the output; exits 2 on wrong usage, 1 on a file error.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tindral-moduleinfo FILE\n");
    return 2;
  }
  const std::string text = Tindral::moduleInfoJson();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered bytes may fail only at fclose, so it runs even after a short write.
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "%s: could not be written\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
