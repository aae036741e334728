// The hash of every table keyed by text that comes from input.
//
// A fixed hash lets anybody compute, offline, thousands of keys that share one bucket, and a
// table of them turns every insertion into a walk over all the others. SipHash under a key
// that no input can learn takes that away: the key is drawn from the system's random source
// once per process, so the colliding keys of one process are ordinary keys in the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tolvek {

struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash with `CompressionRounds` rounds per 8-byte block and `FinalizationRounds` at the
// end, as Aumasson and Bernstein define it (the key and the message read little-endian).
// Instantiated for SipHash-1-3, the one in use, and SipHash-2-4, the one the paper's test
// vectors are given for.
template <int CompressionRounds, int FinalizationRounds>
std::uint64_t siphash(std::string_view bytes, const SipKey& key) noexcept;

extern template std::uint64_t siphash<1, 3>(std::string_view, const SipKey&) noexcept;
extern template std::uint64_t siphash<2, 4>(std::string_view, const SipKey&) noexcept;

// The process's key, drawn on first use. Throws std::system_error when the system gives no
// random bytes at all.
const SipKey& process_hash_key();

// SipHash-1-3 of `text` under the process's key.
std::uint64_t keyed_hash(std::string_view text);

// The hasher for standard unordered containers keyed by text; transparent, so that a
// container of std::string can be searched with a std::string_view.
struct KeyedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return keyed_hash(text); }
};

}  // namespace tolvek
