// TindralApp: the synthesizer as a program of its own.
#include "app/program.h"

int main() {
  return Tindral::runProgram();
}
