// Content hashes for the build cache's keys and the stable shard split.
#ifndef VXCHECK_HASH_HPP
#define VXCHECK_HASH_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxcheck {

// 64-bit FNV-1a: the same value on every machine and in every run.
std::uint64_t fnv1a_64(std::string_view bytes);

// 128-bit FNV-1a of the bytes, as 32 hexadecimal digits.
std::string fnv1a_128_hex(std::string_view bytes);

// 128-bit FNV-1a over a sequence of fields.  Each field is preceded by its
// length, so that ("ab", "c") and ("a", "bc") hash apart.
class ContentHash {
public:
    ContentHash();
    ContentHash& add(std::string_view field);
    // A field tagged by its name, so that no two fields can run together
    // and a value cannot pass for another field's.
    ContentHash& field(std::string_view name, std::string_view value);
    // A list as its count and each word on its own: {"-DA", "B"} and
    // {"-DAB"} hash apart.
    ContentHash& field(std::string_view name, const std::vector<std::string>& words);
    std::string hex() const; // 32 hexadecimal digits

private:
    friend std::string fnv1a_128_hex(std::string_view bytes);
    void mix(std::string_view bytes);
    std::uint64_t high_;
    std::uint64_t low_;
};

} // namespace vxcheck

#endif
