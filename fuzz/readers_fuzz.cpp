// Feeds arbitrary bytes to the library's readers.  The first bytes choose
// the readers, in order; the rest is standard input.  The unbounded array
// readers are left out: their caller must know the count fits.
#include <cstring>

#include "stdin_from.hpp"
#include "vxlib.h"

namespace {

constexpr int kCapacity = 4;
constexpr std::size_t kPlanLength = 6;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

void check_status(int status) { check(status >= VXLIB_READ_OK && status <= VXLIB_READ_TOO_MANY); }

template <typename T, typename Reader>
void read_counted(Reader reader) {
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
}

void run_reader(std::uint8_t choice) {
    switch (choice % 8) {
    case 0: getint(); break;
    case 1: { const int byte = getch(); check(byte >= 0 && byte <= 255); } break;
    case 2: getfloat(); break;
    case 3: { int v; check_status(vxlib_try_getint(&v)); } break;
    case 4: { float v; check_status(vxlib_try_getfloat(&v)); } break;
    case 5: read_counted<int>(vxlib_try_getarray); break;
    case 6: read_counted<float>(vxlib_try_getfarray); break;
    default: {
        char word[9];
        vxlib_read_word(word, sizeof word);
        check(std::strlen(word) < sizeof word);
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::size_t plan = size < kPlanLength ? size : kPlanLength;
    StdinFrom input(data + plan, size - plan);
    for (int round = 0; round < 4; ++round)
        for (std::size_t i = 0; i < plan; ++i) run_reader(data[i]);
    return 0;
}
