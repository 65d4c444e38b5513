// Feeds arbitrary bytes to the library's readers.  The first bytes choose
// the readers, in order; the rest is standard input.  Besides the readers'
// invariants, every value read is checked against the C library's own
// conversion of exactly the bytes that the read consumed (known from the
// stream's position before and after).  A plain reader's failed read may
// consume only what the C library's formatted input is known to consume; a
// checked reader consumes one whole word and converts all of it or refuses
// it, and vxlib_read_word then hands the refused word back.  A word too
// long is refused at its 256th byte, and the next checked read skips at
// most 256 bytes of its rest, refusing it again while it goes on.  The unbounded
// array readers are left out: their caller must know the count fits.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "stdin_from.hpp"
#include "stream_capture.hpp"
#include "vxlib.h"

namespace {

constexpr int kCapacity = 4;
constexpr std::size_t kPlanLength = 6;

// The bytes of standard input, to name what a read consumed.
std::string_view input_bytes;

class Consumed {
public:
    Consumed() : before_(std::ftell(stdin)) {}
    // Whether the read stopped at white space or at the end of input.
    bool at_word_end() const
    {
        const long after = std::ftell(stdin);
        const auto at = static_cast<std::size_t>(after);
        return at >= input_bytes.size() ||
               std::isspace(static_cast<unsigned char>(input_bytes[at]));
    }
    // Whether the read stopped between two bytes of one word.
    bool stops_within_word() const
    {
        const auto at = static_cast<std::size_t>(std::ftell(stdin));
        return at > 0 && at < input_bytes.size() &&
               !std::isspace(static_cast<unsigned char>(input_bytes[at - 1])) &&
               !std::isspace(static_cast<unsigned char>(input_bytes[at]));
    }
    // What the read consumed, without the white space it skipped.
    std::string text(bool skip_space = true) const
    {
        const long after = std::ftell(stdin);
        check(before_ >= 0 && after >= before_);
        std::string_view bytes = input_bytes.substr(static_cast<std::size_t>(before_),
                                                    static_cast<std::size_t>(after - before_));
        while (skip_space && !bytes.empty() &&
               std::isspace(static_cast<unsigned char>(bytes.front())))
            bytes.remove_prefix(1);
        return std::string(bytes);
    }

private:
    long before_;
};

bool is_sign(std::string_view text)
{
    return text == "+" || text == "-";
}

std::string_view without_sign(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return text;
}

bool starts_word(std::string_view text, std::string_view word)
{
    if (text.size() > word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

// glibc consumes the start of "inf", "infinity" or "nan" and the byte that
// broke it off: "n1" is gone after a failed read of "n1", and "n" at the
// end of input.
bool is_broken_word(std::string_view text)
{
    const auto is_start = [](std::string_view start) {
        return !start.empty() && (starts_word(start, "infinity") || starts_word(start, "nan"));
    };
    return is_start(text) || (!text.empty() && is_start(text.substr(0, text.size() - 1)));
}

// The C library's known boundary behaviours.  A lone sign is consumed
// before a mismatch, since formatted input can push back only one byte.
bool is_consumed_before_a_mismatch(std::string_view text)
{
    if (text.empty() || is_sign(text))
        return true;
    // "0x" is a mismatch as a float, not the number 0: both bytes are gone;
    // so is a radix point with no digit.
    const std::string_view rest = without_sign(text);
    for (const std::string_view start : {".", "0x", "0X"})
        if (rest == start)
            return true;
    return is_broken_word(rest);
}

// What a read that succeeded may consume beyond the C library's conversion
// of the same text: "1e" reads as 1 and consumes the "e" ("0x1p-" as 1,
// consuming "p-"), and "0x." reads as 0 and consumes the "x.".
bool is_dangling_tail(std::string_view text)
{
    if (text.empty() || text == "x." || text == "X.")
        return true;
    if (std::strchr("eEpP", text.front()) == nullptr)
        return false;
    text.remove_prefix(1);
    return text.empty() || is_sign(text);
}

int clamped(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void check_int_read(vxlib_read_status status, int value, const std::string& text)
{
    if (status != VXLIB_READ_OK) {
        check(is_sign(text) || text.empty());
        return;
    }
    char* end = nullptr;
    const long long expected = std::strtoll(text.c_str(), &end, 10);
    check(end == text.c_str() + text.size() && value == clamped(expected));
}

void check_float_read(vxlib_read_status status, float value, const std::string& text)
{
    if (status != VXLIB_READ_OK) {
        check(is_consumed_before_a_mismatch(text));
        return;
    }
    char* end = nullptr;
    const float expected = std::strtof(text.c_str(), &end);
    check(std::memcmp(&value, &expected, sizeof value) == 0);
    check(end != text.c_str() && is_dangling_tail(end));
}

void check_status(int status)
{
    check(status >= VXLIB_READ_OK && status <= VXLIB_READ_OUT_OF_RANGE);
}

// What vxlib_read_word hands back next: nothing, the refused word that the
// fuzzer knows, or a refused word it does not know (an array's item).
enum class Refusal { none, known, unknown };
Refusal refusal = Refusal::none;
std::string refused_word;

constexpr std::size_t kLongestWord = 255;

// Whether the last checked read stopped inside a word too long, so that the
// next one skips its rest; and what vxlib_read_word hands back when the
// word is refused again.
bool inside_long_word = false;
Refusal long_word_refusal = Refusal::none;

bool has_space(const std::string& text)
{
    for (const char c : text)
        if (std::isspace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// What a checked read made of the bytes it consumed: the same too-long
// word refused again, or one word, whole or cut at 255 bytes.
struct WordRead {
    bool again;
    std::string word;
    bool cut;
};

WordRead word_read(const Consumed& consumed)
{
    std::string raw = consumed.text(false);
    if (inside_long_word) {
        std::size_t rest = 0;
        while (rest < raw.size() && !std::isspace(static_cast<unsigned char>(raw[rest])))
            ++rest;
        check(rest <= kLongestWord + 1);
        if (rest == raw.size() && consumed.stops_within_word()) {
            check(rest == kLongestWord + 1);
            return {true, "", true};
        }
        raw.erase(0, rest);
    }
    std::size_t start = 0;
    while (start < raw.size() && std::isspace(static_cast<unsigned char>(raw[start])))
        ++start;
    const std::string word = raw.substr(start);
    const bool cut = consumed.stops_within_word();
    check(!has_space(word) && (cut ? word.size() == kLongestWord : consumed.at_word_end()));
    inside_long_word = cut;
    return {false, word, cut};
}

// The too-long word refused again: nothing is written, and the word is
// handed back as it was first refused.
bool refused_again(const WordRead& read, vxlib_read_status status)
{
    if (!read.again)
        return false;
    check(status == VXLIB_READ_MISMATCH);
    refusal = long_word_refusal;
    return true;
}

// A checked read consumed one word (or nothing at the end of input); a
// refused word is kept for vxlib_read_word.
void check_word_read(vxlib_read_status status, const WordRead& read)
{
    check(status != VXLIB_READ_ERROR && (status == VXLIB_READ_END) == read.word.empty());
    const bool refused = status == VXLIB_READ_MISMATCH || status == VXLIB_READ_OUT_OF_RANGE;
    refusal = refused ? Refusal::known : Refusal::none;
    refused_word = read.word;
    long_word_refusal = Refusal::known;
}

// Whether a conversion took all of the word, which a NUL byte cuts short.
bool converted_whole(const WordRead& read, const char* end)
{
    return !read.cut && end == read.word.c_str() + read.word.size();
}

void check_checked_int(vxlib_read_status status, int value, const WordRead& read)
{
    if (status == VXLIB_READ_END)
        return;
    char* end = nullptr;
    errno = 0;
    const long long converted = std::strtoll(read.word.c_str(), &end, 10);
    const bool in_range = errno != ERANGE && converted >= INT_MIN && converted <= INT_MAX;
    if (!converted_whole(read, end))
        check(status == VXLIB_READ_MISMATCH);
    else if (!in_range)
        check(status == VXLIB_READ_OUT_OF_RANGE);
    else
        check(status == VXLIB_READ_OK && value == converted);
}

void check_checked_float(vxlib_read_status status, float value, const WordRead& read)
{
    if (status == VXLIB_READ_END)
        return;
    char* end = nullptr;
    const float converted = std::strtof(read.word.c_str(), &end);
    if (!converted_whole(read, end))
        check(status == VXLIB_READ_MISMATCH);
    else
        check(status == VXLIB_READ_OK && std::memcmp(&value, &converted, sizeof value) == 0);
}

// Its items are checked reads, so the input stands inside a word too long
// exactly where the read stopped between two bytes of one.
template <typename T, typename Reader>
void read_counted(Reader reader)
{
    const Consumed consumed;
    T array[kCapacity + 1] = {};
    const T guard = array[kCapacity];
    int count = -1;
    int stored = -1;
    const int status = reader(array, kCapacity, &count, &stored);
    check_status(status);
    check(stored >= 0 && stored <= kCapacity && (count <= 0 || stored <= count));
    check(status != VXLIB_READ_OK || stored == (count > 0 ? count : 0));
    check(status != VXLIB_READ_TOO_MANY || (count > kCapacity && stored == 0));
    check(std::memcmp(&array[kCapacity], &guard, sizeof guard) == 0);
    const bool refused = status == VXLIB_READ_MISMATCH || status == VXLIB_READ_OUT_OF_RANGE;
    refusal = refused ? Refusal::unknown : Refusal::none;
    inside_long_word = consumed.stops_within_word();
    long_word_refusal = Refusal::unknown;
}

// Whether the C library converts the text as a whole (for a float, but
// for a dangling tail).
bool converts_as_int(const std::string& text)
{
    char* end = nullptr;
    std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end == text.c_str() + text.size();
}

bool converts_as_float(const std::string& text)
{
    char* end = nullptr;
    std::strtof(text.c_str(), &end);
    return end != text.c_str() && is_dangling_tail(end);
}

// A plain reader gives 0 where nothing was stored.
void read_int()
{
    const Consumed consumed;
    const int value = getint();
    inside_long_word = false;
    const std::string text = consumed.text();
    const vxlib_read_status status = converts_as_int(text) ? VXLIB_READ_OK : VXLIB_READ_MISMATCH;
    check(status == VXLIB_READ_OK || value == 0);
    check_int_read(status, value, text);
}

void read_float()
{
    const Consumed consumed;
    const float value = getfloat();
    inside_long_word = false;
    const std::string text = consumed.text();
    const vxlib_read_status status = converts_as_float(text) ? VXLIB_READ_OK : VXLIB_READ_MISMATCH;
    check(status == VXLIB_READ_OK || (value == 0.0f && !std::signbit(value)));
    check_float_read(status, value, text);
}

// A checked reader writes the value only when it read one.
void read_checked_int()
{
    const Consumed consumed;
    constexpr int kUnread = -12345;
    int value = kUnread;
    const vxlib_read_status status = vxlib_try_getint(&value);
    check_status(status);
    check(status == VXLIB_READ_OK || value == kUnread);
    const WordRead read = word_read(consumed);
    if (refused_again(read, status))
        return;
    check_word_read(status, read);
    check_checked_int(status, value, read);
}

void read_checked_float()
{
    const Consumed consumed;
    float value = -7.0f;
    const vxlib_read_status status = vxlib_try_getfloat(&value);
    check_status(status);
    check(status == VXLIB_READ_OK || value == -7.0f);
    const WordRead read = word_read(consumed);
    if (refused_again(read, status))
        return;
    check_word_read(status, read);
    check_checked_float(status, value, read);
}

void read_char()
{
    const Consumed consumed;
    const int byte = getch();
    inside_long_word = false;
    const std::string text = consumed.text(false);
    check(byte >= 0 && byte <= 255);
    check(text.empty() ? byte == 0
                       : text.size() == 1 && byte == static_cast<unsigned char>(text[0]));
}

// The word is the refused one, or else the bytes consumed, NUL bytes within
// it included.
void read_word()
{
    const Consumed consumed;
    char word[9];
    std::memset(word, 'X', sizeof word);
    const int length = vxlib_read_word(word, sizeof word);
    check(length >= 0 && static_cast<std::size_t>(length) < sizeof word && word[length] == '\0');
    const auto size = static_cast<std::size_t>(length);
    if (refusal == Refusal::none) {
        inside_long_word = false;
        const std::string text = consumed.text();
        check(text.size() == size && std::memcmp(word, text.data(), size) == 0);
    }
    else {
        check(consumed.text(false).empty());
        const std::string shown = refused_word.substr(0, sizeof word - 1);
        check(refusal == Refusal::unknown ||
              (shown.size() == size && std::memcmp(word, shown.data(), size) == 0));
    }
    refusal = Refusal::none;
}

void run_reader(std::uint8_t choice)
{
    switch (choice % 8) {
    case 0:
        read_int();
        break;
    case 1:
        read_char();
        break;
    case 2:
        read_float();
        break;
    case 3:
        read_checked_int();
        break;
    case 4:
        read_checked_float();
        break;
    case 5:
        read_counted<int>(vxlib_try_getarray);
        break;
    case 6:
        read_counted<float>(vxlib_try_getfarray);
        break;
    default:
        read_word();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t plan = size < kPlanLength ? size : kPlanLength;
    {
        // A word refused in the last run is handed back here, from no input.
        StdinFrom nothing(nullptr, 0);
        char word[1];
        vxlib_read_word(word, sizeof word);
        refusal = Refusal::none;
        // And a word too long in the last run is not gone on with.
        getch();
        inside_long_word = false;
    }
    input_bytes = std::string_view(reinterpret_cast<const char*>(data) + plan, size - plan);
    StdinFrom input(data + plan, size - plan);
    for (int round = 0; round < 4; ++round)
        for (std::size_t i = 0; i < plan; ++i)
            run_reader(data[i]);
    return 0;
}
