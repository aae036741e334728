#include "hashing/keyed_hash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvek {
namespace {

// The first n bytes of 00 01 02 ..., the messages of the published test vectors.
std::string counting_bytes(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// The test vectors of SipHash-2-4 published with the paper and its reference code: key
// 00 01 ... 0f, message 00 01 ... of the given length. The same code computes SipHash-1-3;
// only the round counts differ, so these hold the rounds, the block loading, the length
// byte and the finalization.
TEST(KeyedHash, SipHash24MatchesThePublishedVectors) {
  const SipKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  struct Case {
    std::size_t length;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31ull},  {1, 0x74f839c593dc67fdull},  {2, 0x0d6c8009d9a94f5aull},
      {3, 0x85676696d7fb7e2dull},  {7, 0xab0200f58b01d137ull},  {8, 0x93f5f5799a932462ull},
      {15, 0xa129ca6149be45e5ull}, {16, 0x3f2acc7f57c29bdbull}, {63, 0x958a324ceb064572ull},
  };
  for (const Case& c : cases)
    EXPECT_EQ((siphash<2, 4>(counting_bytes(c.length), key)), c.hash) << "length " << c.length;
}

// SipHash-1-3 is what CPython hashes str and bytes with; with PYTHONHASHSEED=0 its key is all
// zero, so `hash(b"...")` there gives these values.
TEST(KeyedHash, SipHash13MatchesAnIndependentImplementation) {
  struct Case {
    std::string message;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"a", 0x407448d2b89b1813ull},
      {"abcdefgh", 0x3f7b849c0b8e35eaull},
      {"10.0.0.1", 0x7cc7e3cf75fe53c3ull},
      {counting_bytes(15), 0xf30eb725bb91c9eaull},
      {counting_bytes(64), 0x75e05fd5bbc870c6ull},
  };
  for (const Case& c : cases) EXPECT_EQ((siphash<1, 3>(c.message, SipKey{})), c.hash) << c.message;
}

TEST(KeyedHash, UsesOneKeyPerProcess) {
  const SipKey& key = process_hash_key();
  EXPECT_EQ(&key, &process_hash_key());
  EXPECT_FALSE(key.k0 == 0 && key.k1 == 0);
  EXPECT_EQ(keyed_hash("10.0.0.1"), keyed_hash(std::string("10.0.0.1")));
  EXPECT_EQ(keyed_hash("10.0.0.1"), (siphash<1, 3>("10.0.0.1", key)));
  EXPECT_EQ(KeyedHash{}("x"), keyed_hash("x"));
}

}  // namespace
}  // namespace tolvek
