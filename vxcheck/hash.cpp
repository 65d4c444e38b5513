/*
 * Computes FNV-1a in two widths: each byte is xored in, then the hash is multiplied by the prime.
 * ContentHash frames its fields with lengths, names and counts before mix takes them in, so the
 * order of calls affects the result, while fnv1a_128_hex mixes the bare bytes.
 */
#include "hash.hpp"

#include <fmt/format.h>

namespace vxcheck {

namespace {
__extension__ typedef unsigned __int128 Wide;
}

std::uint64_t fnv1a_64(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 up would otherwise be sign-extended and disturb
        // the upper bits.
        const auto byte = static_cast<unsigned char>(c);
        hash ^= byte;
        hash *= 0x100000001b3u;
    }
    return hash;
}

// The 128-bit offset basis, as two 64-bit halves.
ContentHash::ContentHash() : high_(0x6c62272e07bb0142u), low_(0x62b821756295c58du) {}

// Multiplication by the 128-bit FNV prime 2^88 + 0x13b, modulo 2^128, in
// 64-bit halves: the 2^88 term touches only the high half.
void ContentHash::mix(std::string_view bytes)
{
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        low_ ^= byte;
        const Wide low_product = static_cast<Wide>(low_) * 0x13bu;
        const std::uint64_t carry = static_cast<std::uint64_t>(low_product >> 64);
        // 2^88 is 2^64 times 2^24, hence the shift by 24 into the high half. It needs the old low
        // half, so `low_` is assigned last.
        high_ = high_ * 0x13bu + carry + (low_ << 24);
        low_ = static_cast<std::uint64_t>(low_product);
    }
}

ContentHash& ContentHash::add(std::string_view field)
{
    mix(std::to_string(field.size()) + ":");
    mix(field);
    return *this;
}

ContentHash& ContentHash::field(std::string_view name, std::string_view value)
{
    return add(name).add(value);
}

ContentHash& ContentHash::field(std::string_view name, const std::vector<std::string>& words)
{
    add(name).add(std::to_string(words.size()));
    for (const auto& word : words)
        add(word);
    return *this;
}

std::string fnv1a_128_hex(std::string_view bytes)
{
    ContentHash hash;
    hash.mix(bytes);
    return hash.hex();
}

std::string ContentHash::hex() const
{
    return fmt::format("{:016x}{:016x}", high_, low_);
}

} // namespace vxcheck
