// tindral-render: renders notes or a MIDI file with the engine to a WAV file (see --help).
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tools/render/render_tool.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Tindral::runRenderTool(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "tindral-render: not enough memory for this render\n";
  } catch (const std::exception& e) {
    std::cerr << "tindral-render: " << e.what() << "\n";
  }
  return 1;
}
