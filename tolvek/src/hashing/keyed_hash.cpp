/*
 * Computes SipHash of text under a key drawn randomly once per process. draw_key fills 16 bytes
 * from getrandom, or from /dev/urandom if that falls short, and process_hash_key keeps the result
 * in a function-local static. siphash sets up a SipState from the key, mixes in each whole 8-byte
 * little-endian block, then a last block holding the leftover bytes and the length, and runs the
 * finalization rounds. keyed_hash uses the 1-3 variant under the process key.
 */
#include "hashing/keyed_hash.hpp"

#include <sys/random.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace tolvek {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t value = 0;
  // Byte i lands in bits 8i to 8i+7, so a short tail leaves the high bytes zero: bytes 01 02 give
  // 0x0201.
  for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return value;
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

// getrandom(2) first; /dev/urandom where the kernel lacks the call.
SipKey draw_key() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    // getrandom may return fewer bytes than asked, so the loop resumes at `filled`; EINTR retries,
    // and any other error breaks out to the fallback.
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  if (filled < sizeof bytes) {
    // errno is saved before the stream is opened, so the thrown error reports why getrandom
    // failed.
    const int error = errno;
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    if (!urandom.read(reinterpret_cast<char*>(bytes), sizeof bytes))
      throw std::system_error(error, std::generic_category(), "no random bytes for the hash key");
  }
  return SipKey{load_le(bytes, 8), load_le(bytes + 8, 8)};
}

}  // namespace

template <int CompressionRounds, int FinalizationRounds>
std::uint64_t siphash(std::string_view bytes, const SipKey& key) noexcept {
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // For 13 bytes, `whole` is 8: one full block, and 5 bytes go into the final block.
  const std::size_t whole = bytes.size() / 8 * 8;
  const auto compress = [&s](std::uint64_t m) {
    s.v3 ^= m;
    for (int i = 0; i < CompressionRounds; ++i) s.round();
    s.v0 ^= m;
  };
  for (std::size_t at = 0; at < whole; at += 8) compress(load_le(p + at, 8));
  // The last block: the bytes left over and, in its top byte, the length modulo 256.
  compress(load_le(p + whole, bytes.size() - whole) | (static_cast<std::uint64_t>(bytes.size()) << 56));
  s.v2 ^= 0xff;
  for (int i = 0; i < FinalizationRounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

template std::uint64_t siphash<1, 3>(std::string_view, const SipKey&) noexcept;
template std::uint64_t siphash<2, 4>(std::string_view, const SipKey&) noexcept;

const SipKey& process_hash_key() {
  // A function-local static is initialized once, even across threads; if draw_key throws, the next
  // call tries again.
  static const SipKey key = draw_key();
  return key;
}

std::uint64_t keyed_hash(std::string_view text) { return siphash<1, 3>(text, process_hash_key()); }

}  // namespace tolvek
