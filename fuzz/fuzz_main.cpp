// Shared main of the fuzz targets: reads one input (the file named by the first argument, or standard input) and
// hands it to the target. afl++ in its classic mode starts the program once per input.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fuzz_main.h"

int main(int argc, char** argv) {
  std::string input;
  if (argc > 1) {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::cerr << "cannot read " << argv[1] << "\n";
      return 2;
    }
    input.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else {
    input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}
