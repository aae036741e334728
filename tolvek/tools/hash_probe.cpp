// Prints the keyed hash of each argument, in hexadecimal, one per line: a test runs it in two
// processes to see that each draws its own key.
#include <cstdio>

#include "hashing/keyed_hash.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    std::printf("%016llx\n", static_cast<unsigned long long>(tolvek::keyed_hash(argv[i])));
  return 0;
}
