// The whole library is this one unit, so that a static link pulling in any
// primitive also pulls in the start-up and exit hooks.
#include "vxlib_internal.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <link.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
// glibc's list of open streams, which its own exit and fork walk: every
// glibc exports it, though no header declares it.
extern "C" {
FILE* _IO_iter_begin(void);
FILE* _IO_iter_end(void);
FILE* _IO_iter_next(FILE* entry);
FILE* _IO_iter_file(FILE* entry);
void _IO_list_lock(void);
void _IO_list_unlock(void);
}
#endif

// Whether the main program holds a copy of the library, which then checks
// standard output and keeps the status at exit.  Every copy defines this
// one name weak and interposable, unlike the rest of its names, so that
// copies that the dynamic linker lets see each other (a main program
// linked with -rdynamic, shared objects loaded with RTLD_GLOBAL) share it.
extern "C" {
__attribute__((weak, visibility("default"))) int vxlib_main_program_copy = 0;
}

int _vexa_l1[VXLIB_TIMER_SLOTS];
int _vexa_l2[VXLIB_TIMER_SLOTS];
int _vexa_h[VXLIB_TIMER_SLOTS];
int _vexa_m[VXLIB_TIMER_SLOTS];
int _vexa_s[VXLIB_TIMER_SLOTS];
int _vexa_us[VXLIB_TIMER_SLOTS];
int _vexa_idx;
int vxlib_unrecorded_stops;
struct timeval _vexa_start;
struct timeval _vexa_end;

namespace {

// Whether the input stands inside a word that a checked read refused as
// too long: the next checked read skips the rest of it first.  Every
// other read takes the input from where it stands.
bool inside_long_word;

int saturate_to_int(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The plain readers' conversions, one scanf call each; each returns
// scanf's result and stores only what it read.  An integer is read wide
// so that text beyond the int range saturates instead of wrapping.
int scan_item(int* value)
{
    inside_long_word = false;
    long long wide = 0;
    const int scanned = std::scanf("%lld", &wide);
    if (scanned == 1)
        *value = saturate_to_int(wide);
    return scanned;
}

int scan_item(float* value)
{
    inside_long_word = false;
    return std::scanf("%a", value);
}

int scan_byte(int* value)
{
    inside_long_word = false;
    char byte = 0;
    const int scanned = std::scanf("%c", &byte);
    if (scanned == 1)
        *value = static_cast<unsigned char>(byte);
    return scanned;
}

// Every element gets its own read, and a failed one keeps its old value.
template <typename T>
int read_counted(T* array)
{
    int count = 0;
    scan_item(&count);
    for (int i = 0; i < count; ++i)
        scan_item(&array[i]);
    return count;
}

// Input that ended is told apart from input that could not be read.
vxlib_read_status end_status()
{
    return std::ferror(stdin) ? VXLIB_READ_ERROR : VXLIB_READ_END;
}

// The room for a word that a checked reader converts, its NUL included.
constexpr int kWordRoom = 256;

// The word that a checked reader read last, and whether it was refused
// and not yet handed back.
struct Word {
    char bytes[kWordRoom];
    int length;
    bool cut; // longer than the room
};
Word last_word;
bool word_refused;

bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips white space, then reads the bytes of one word into buffer, at most
// room - 1 of them and a NUL; returns how many.  The bytes beyond the room
// and the white space after the word stay unread.
int scan_word(char* buffer, int room)
{
    int c = std::getc(stdin);
    while (c != EOF && is_space(c))
        c = std::getc(stdin);
    int length = 0;
    while (c != EOF && !is_space(c) && length < room - 1) {
        buffer[length++] = static_cast<char>(c);
        c = std::getc(stdin);
    }
    if (c != EOF)
        std::ungetc(c, stdin);
    buffer[length] = '\0';
    return length;
}

// Whether the next byte, left unread, goes on a word.
bool word_goes_on()
{
    const int c = std::getc(stdin);
    if (c == EOF)
        return false;
    std::ungetc(c, stdin);
    return !is_space(c);
}

// Skips at most kWordRoom bytes of the rest of a too-long word, so that no
// word, however long, holds one read; returns whether the word ended.
bool skip_long_word()
{
    for (int i = 0; i < kWordRoom; ++i) {
        const int c = std::getc(stdin);
        if (c == EOF)
            return true;
        if (is_space(c)) {
            std::ungetc(c, stdin);
            return true;
        }
    }
    return !word_goes_on();
}

vxlib_read_status refuse_word(vxlib_read_status status)
{
    word_refused = true;
    return status;
}

// Reads the next word into last_word.  A word longer than the room is
// refused as soon as that is known, its rest left unread; while the rest
// goes on, the same word is refused again.
vxlib_read_status read_word_to_convert()
{
    if (inside_long_word && !skip_long_word())
        return refuse_word(VXLIB_READ_MISMATCH);
    word_refused = false;
    last_word.length = scan_word(last_word.bytes, kWordRoom);
    last_word.cut = last_word.length == kWordRoom - 1 && word_goes_on();
    inside_long_word = last_word.cut;
    if (std::ferror(stdin) || last_word.length == 0)
        return end_status();
    return VXLIB_READ_OK;
}

// Whether a conversion ended exactly at the end of the word, so that a
// NUL byte within it is no end.
bool converted_whole(const char* end)
{
    return !last_word.cut && end == last_word.bytes + last_word.length;
}

vxlib_read_status read_item(int* value)
{
    return vxlib_try_getint(value);
}
vxlib_read_status read_item(float* value)
{
    return vxlib_try_getfloat(value);
}

template <typename T>
vxlib_read_status try_read_counted(T* array, int capacity, int* count, int* stored)
{
    *count = 0;
    *stored = 0;
    vxlib_read_status status = vxlib_try_getint(count);
    if (status != VXLIB_READ_OK)
        return status;
    // A negative capacity is no room at all.
    if (*count > (capacity > 0 ? capacity : 0))
        return VXLIB_READ_TOO_MANY;
    for (int i = 0; i < *count; ++i) {
        status = read_item(&array[i]);
        if (status != VXLIB_READ_OK)
            return status;
        ++*stored;
    }
    return VXLIB_READ_OK;
}

// A length of time split into hours, minutes, seconds and microseconds.
// The fields are wide so that carrying never overflows.
struct Span {
    long long hours, minutes, seconds, micros;
};

Span load_slot(int slot)
{
    return {_vexa_h[slot], _vexa_m[slot], _vexa_s[slot], _vexa_us[slot]};
}

void store_slot(int slot, Span span)
{
    _vexa_h[slot] = saturate_to_int(span.hours);
    _vexa_m[slot] = static_cast<int>(span.minutes);
    _vexa_s[slot] = static_cast<int>(span.seconds);
    _vexa_us[slot] = static_cast<int>(span.micros);
}

bool within_units(Span span)
{
    return span.micros > -1000000 && span.micros < 1000000 && span.seconds > -60 &&
           span.seconds < 60 && span.minutes > -60 && span.minutes < 60;
}

// Carries whole units upward with truncating division, so that a negative
// length gives fields that are all zero or negative; hours are unbounded.
// A span whose fields are all within their units carries nothing, and the
// usual interval, under a second, is one: it then costs no division.
Span normalised(Span span)
{
    if (within_units(span))
        return span;
    span.seconds += span.micros / 1000000;
    span.micros %= 1000000;
    span.minutes += span.seconds / 60;
    span.seconds %= 60;
    span.hours += span.minutes / 60;
    span.minutes %= 60;
    return span;
}

// Seconds from which the hours saturate, whatever the smaller units hold;
// their microseconds still fit a 64-bit count.
constexpr long long kSaturatingSeconds = (static_cast<long long>(INT_MAX) + 1) * 3600;

// A length too long to show: only its hours show, at the int limit.
Span saturated(bool positive)
{
    return {positive ? INT_MAX : INT_MIN, 0, 0, 0};
}

// An interval of whole seconds and of microseconds above -1000000 and below
// 1000000, its hours saturated where it is too long to count in
// microseconds.  The range is tested as one unsigned comparison.
Span interval_of(long long seconds, long long micros)
{
    const auto shifted = static_cast<unsigned long long>(seconds) +
                         static_cast<unsigned long long>(kSaturatingSeconds - 1);
    if (shifted >= static_cast<unsigned long long>(2 * kSaturatingSeconds - 1))
        return saturated(seconds > 0);
    return normalised({0, 0, 0, seconds * 1000000 + micros});
}

// A clock reading as seconds, the seconds that its microseconds carry
// beyond 0 to 999999 (a fake or broken clock's), and those microseconds
// within 0 to 999999.  The carry is kept apart from the seconds so that
// adding it cannot overflow.
struct Reading {
    long long seconds, carry, micros;
};

Reading reading_of(const timeval& stamp)
{
    const long long micros = stamp.tv_usec;
    const long long rest = micros % 1000000;
    return rest < 0 ? Reading{stamp.tv_sec, micros / 1000000 - 1, rest + 1000000}
                    : Reading{stamp.tv_sec, micros / 1000000, rest};
}

// The interval between any two stamps.  Where the seconds overflow, the
// carries (below 2^44) cannot turn the sign.
Span elapsed(const timeval& from, const timeval& to)
{
    const Reading start = reading_of(from), end = reading_of(to);
    long long seconds = 0;
    if (__builtin_sub_overflow(end.seconds, start.seconds, &seconds))
        return saturated(end.seconds > start.seconds);
    const long long carried = end.carry - start.carry;
    if (__builtin_add_overflow(seconds, carried, &seconds))
        return saturated(carried > 0);
    return interval_of(seconds, end.micros - start.micros);
}

// Kept out of line, so that the usual stop pays nothing for it.
[[gnu::noinline, gnu::cold]] void record_any_interval(int slot, const timeval& from,
                                                      const timeval& to)
{
    store_slot(slot, elapsed(from, to));
}

// Records the interval between two stamps in a slot.  The clock pair is the
// library's costliest bookkeeping, so the usual pair takes a short way:
// microseconds below 2^20 and seconds apart that an int holds give an
// exact count that no saturation concerns.  Any other pair goes the long
// way.
void record_interval(int slot, const timeval& from, const timeval& to)
{
    const auto micros_bits =
        static_cast<unsigned long long>(from.tv_usec) | static_cast<unsigned long long>(to.tv_usec);
    long long seconds = 0;
    if (micros_bits >= (1ULL << 20) ||
        __builtin_sub_overflow(static_cast<long long>(to.tv_sec),
                               static_cast<long long>(from.tv_sec), &seconds) ||
        seconds != static_cast<int>(seconds)) [[unlikely]] {
        record_any_interval(slot, from, to);
        return;
    }
    store_slot(slot, normalised({0, 0, 0,
                                 seconds * 1000000 +
                                     (static_cast<long long>(to.tv_usec) - from.tv_usec)}));
}

// A recorded length in microseconds; its hours are within the int range,
// so it fits a 64-bit count.
long long micros_of(Span span)
{
    return ((span.hours * 60 + span.minutes) * 60 + span.seconds) * 1000000 + span.micros;
}

// A total split once into units of one sign, its hours saturated beyond
// the int range as an interval's are.
Span split_total(long long micros)
{
    const Span span = normalised({0, 0, 0, micros});
    if (span.hours > INT_MAX || span.hours < INT_MIN)
        return saturated(span.hours > 0);
    return span;
}

bool is_slot(int index)
{
    return index >= 0 && index < VXLIB_TIMER_SLOTS;
}

// Adds a slot to the total in microseconds, saturating, and shows the
// total in slot 0.
void add_slot_to_total(int slot, long long* total)
{
    if (__builtin_add_overflow(*total, micros_of(load_slot(slot)), total))
        *total = *total < 0 ? LLONG_MAX : LLONG_MIN;
    store_slot(0, split_total(*total));
}

void write_interval_line(int slot)
{
    std::fprintf(stderr, "Timer@%04d-%04d: %dH-%dM-%dS-%dus\n", _vexa_l1[slot], _vexa_l2[slot],
                 _vexa_h[slot], _vexa_m[slot], _vexa_s[slot], _vexa_us[slot]);
}

void write_report()
{
    long long total = 0;
    for (int i = 1; i < _vexa_idx && is_slot(i); ++i) {
        write_interval_line(i);
        add_slot_to_total(i, &total);
    }
    if (vxlib_unrecorded_stops > 0)
        std::fprintf(stderr, "Timer: %d %s not recorded, the table holds %d\n",
                     vxlib_unrecorded_stops, vxlib_unrecorded_stops == 1 ? "interval" : "intervals",
                     VXLIB_TIMER_SLOTS - 1);
    std::fprintf(stderr, "TOTAL: %dH-%dM-%dS-%dus\n", _vexa_h[0], _vexa_m[0], _vexa_s[0],
                 _vexa_us[0]);
}

// The status that the program passed to exit, where the C library tells
// it; else a failure at exit ends the process with status 1.
int exit_status = 1;

// Set once the report is written, so that it is written once.
bool reported = false;

// The process sees the low eight bits of the status: a status that is
// not 0 there is kept, any other fails as 1.
int failing_status(int status)
{
    return (status & 0xFF) != 0 ? status : 1;
}

// The hook never waits for a stream's lock: when exit is called from a
// signal handler that interrupted a call on a stream, the call holds the
// lock, and the stream is left as it is, its data the call's.
bool take_stream(FILE* stream)
{
    return ftrylockfile(stream) == 0;
}

void write_out(FILE* stream)
{
    if (!take_stream(stream))
        return;
    if (__fpending(stream) > 0)
        std::fflush(stream);
    funlockfile(stream);
}

#if defined(__GLIBC__)
// Every stream but standard output, through glibc's list of open streams,
// which its own exit walks.
void write_out_other_streams()
{
    _IO_list_lock();
    for (FILE* entry = _IO_iter_begin(); entry != _IO_iter_end(); entry = _IO_iter_next(entry))
        if (_IO_iter_file(entry) != stdout)
            write_out(_IO_iter_file(entry));
    _IO_list_unlock();
}
#else
// Elsewhere the C library keeps its list to itself and writes every stream
// at once, standard output too.
void write_out_other_streams()
{
    std::fflush(nullptr);
}
#endif

// Standard output is written out last, alone, so that its error is its
// own; a write that failed earlier in the run leaves only the stream's
// error flag, and no reason.
void write_out_standard_output()
{
    if (!take_stream(stdout))
        return;
    int error = 0;
    if (__fpending(stdout) > 0 && std::fflush(stdout) == EOF)
        error = errno;
    const bool failed = std::ferror(stdout) != 0;
    funlockfile(stdout);
    if (!failed)
        return;
    if (take_stream(stderr)) {
        std::fprintf(stderr, "vxlib: cannot write standard output: %s\n",
                     error != 0 ? std::strerror(error) : "a write failed earlier in the run");
        funlockfile(stderr);
    }
    std::_Exit(failing_status(exit_status));
}

// Every stream is written out as the C library's exit writes them, the
// other streams before standard output, so that a signal that a write to
// standard output raises (SIGPIPE, SIGXFSZ) finds the program's other data
// written.  Output that could not be written must not end in a successful
// exit status: the process is then ended here, since exit cannot be called
// again, and a failing status that the program chose is kept.
void write_out_every_stream()
{
    write_out_other_streams();
    write_out_standard_output();
}

// Whether this copy is the main program's, and whether a shared object's
// copy has written its report at exit and left standard output for later.
bool main_copy = false;
bool exiting = false;

void write_report_unless_busy()
{
    if (!take_stream(stderr))
        return;
    write_report();
    funlockfile(stderr);
}

// A shared object's copy writes only its own report at exit: standard
// output and the status are the main program's copy's, whose hook runs
// later, having been registered first.
void exit_hook()
{
    if (reported)
        return;
    if (main_copy) {
        after_main();
        return;
    }
    reported = true;
    exiting = true;
    write_report_unless_busy();
}

#if defined(__GLIBC__)
void exit_hook_with_status(int status, void*)
{
    exit_status = status;
    exit_hook();
}

// The first object that dl_iterate_phdr visits is the main program.
int holds_address(dl_phdr_info* object, std::size_t, void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const auto& segment = object->dlpi_phdr[i];
        const std::uintptr_t begin = object->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && wanted - begin < segment.p_memsz)
            return 1;
    }
    return -1;
}

bool in_main_program()
{
    return dl_iterate_phdr(holds_address, &exit_status) == 1;
}

// glibc tells on_exit functions the status.  Such a function outlives a
// shared object that is unloaded, so only the main program registers one.
bool arrange_exit_hook_with_status(bool main_program)
{
    return main_program && on_exit(exit_hook_with_status, nullptr) == 0;
}
#else
// Where the library cannot tell, it takes itself for part of the program.
bool in_main_program()
{
    return true;
}
bool arrange_exit_hook_with_status(bool)
{
    return false;
}
#endif

// The hook runs among the functions registered with atexit, in reverse
// order of registration: after those that the program registers once it
// runs, before those registered earlier (such as the C++ library's flush
// of std::cout) and before every exit-time destructor.  An atexit function
// of a shared object is the C library's to run or to drop when the object
// is unloaded.
void arrange_exit_hook(bool main_program)
{
    if (!arrange_exit_hook_with_status(main_program))
        std::atexit(exit_hook);
}

// Runs at the unload of a shared object that took the library in, before
// the C library runs or drops its atexit function: the report of the
// object's timers is written then; the host's standard output and status
// stay the host's.  At process exit it runs after every exit hook, the
// main program's too: a host with no copy of its own, or none that this
// copy can see, gets standard output checked here, before the C library
// writes it out.
__attribute__((destructor)) void report_at_unload()
{
    if (exiting) {
        exiting = false;
        if (vxlib_main_program_copy == 0)
            write_out_every_stream();
        return;
    }
    if (reported)
        return;
    reported = true;
    write_report();
}

// A closed standard descriptor would be taken by the next file that the
// program opens, which would then receive its standard output, its
// report or its input.  It is held instead by a stand-in that reads and
// writes fail on as on a closed one (EBADF): the root folder opened as a
// mere path, which needs no device file, so that it is there in a chroot
// or a minimal container too.  It is closed on exec, so that a program the
// process starts finds the descriptor closed, as it was.  A shared object
// leaves its host's descriptors as the host keeps them.
void hold_closed_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int stand_in = open("/", O_PATH | O_CLOEXEC);
        if (stand_in >= 0 && stand_in != fd) {
            dup3(stand_in, fd, O_CLOEXEC);
            close(stand_in);
        }
    }
}

// Read through memcpy, since std::bit_cast would leave an inline function
// of the C++ library behind in an unoptimised build.
bool sign_bit_set(float value)
{
    static_assert(sizeof(float) == sizeof(std::uint32_t));
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 31) != 0;
}

// A NaN is written from the float's own sign bit: widening it to double
// gives the canonical, positive NaN on some processors (RISC-V).  Any other
// value takes the one printf call.
void write_float(float value, bool after_space)
{
    if (value != value) {
        const char* text = sign_bit_set(value) ? " -nan" : " nan";
        std::fputs(after_space ? text : text + 1, stdout);
        return;
    }
    std::printf(after_space ? " %a" : "%a", static_cast<double>(value));
}

} // namespace

extern "C" {

vxlib_read_status vxlib_try_getint(int* value)
{
    const vxlib_read_status status = read_word_to_convert();
    if (status != VXLIB_READ_OK)
        return status;
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(last_word.bytes, &end, 10);
    if (!converted_whole(end))
        return refuse_word(VXLIB_READ_MISMATCH);
    if (errno == ERANGE || read < INT_MIN || read > INT_MAX)
        return refuse_word(VXLIB_READ_OUT_OF_RANGE);
    *value = static_cast<int>(read);
    return VXLIB_READ_OK;
}

vxlib_read_status vxlib_try_getch(int* value)
{
    word_refused = false;
    const int scanned = scan_byte(value);
    return scanned == 1 ? VXLIB_READ_OK : end_status();
}

vxlib_read_status vxlib_try_getfloat(float* value)
{
    const vxlib_read_status status = read_word_to_convert();
    if (status != VXLIB_READ_OK)
        return status;
    char* end = nullptr;
    const float read = std::strtof(last_word.bytes, &end);
    if (!converted_whole(end))
        return refuse_word(VXLIB_READ_MISMATCH);
    *value = read;
    return VXLIB_READ_OK;
}

vxlib_read_status vxlib_try_getarray(int* array, int capacity, int* count, int* stored)
{
    return try_read_counted(array, capacity, count, stored);
}

vxlib_read_status vxlib_try_getfarray(float* array, int capacity, int* count, int* stored)
{
    return try_read_counted(array, capacity, count, stored);
}

int vxlib_read_word(char* buffer, int size)
{
    if (size <= 0)
        return 0;
    if (word_refused) {
        word_refused = false;
        const int length = last_word.length < size - 1 ? last_word.length : size - 1;
        std::memcpy(buffer, last_word.bytes, static_cast<std::size_t>(length));
        buffer[length] = '\0';
        return length;
    }
    buffer[0] = '\0';
    if (size == 1)
        return 0;
    inside_long_word = false;
    return scan_word(buffer, size);
}

int getint(void)
{
    int value = 0;
    scan_item(&value);
    return value;
}

int getch(void)
{
    int value = 0;
    scan_byte(&value);
    return value;
}

float getfloat(void)
{
    float value = 0.0f;
    scan_item(&value);
    return value;
}

int getarray(int* array)
{
    return read_counted(array);
}

int getfarray(float* array)
{
    return read_counted(array);
}

void putint(int value)
{
    std::printf("%d", value);
}

void putch(int code)
{
    std::putchar(code);
}

void putfloat(float value)
{
    write_float(value, false);
}

void putarray(int count, const int* array)
{
    std::printf("%d:", count);
    for (int i = 0; i < count; ++i)
        std::printf(" %d", array[i]);
    std::putchar('\n');
}

void putfarray(int count, const float* array)
{
    std::printf("%d:", count);
    for (int i = 0; i < count; ++i)
        write_float(array[i], true);
    std::putchar('\n');
}

void putf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

void _vexa_starttime(int line)
{
    if (is_slot(_vexa_idx))
        _vexa_l1[_vexa_idx] = line;
    gettimeofday(&_vexa_start, nullptr);
}

void _vexa_stoptime(int line)
{
    gettimeofday(&_vexa_end, nullptr);
    const int slot = _vexa_idx;
    if (slot < 1 || !is_slot(slot)) {
        if (vxlib_unrecorded_stops < INT_MAX)
            ++vxlib_unrecorded_stops;
        return;
    }
    _vexa_l2[slot] = line;
    record_interval(slot, _vexa_start, _vexa_end);
    ++_vexa_idx;
}

void vxlib_reset_timers(void)
{
    for (int i = 0; i < VXLIB_TIMER_SLOTS; ++i) {
        _vexa_l1[i] = 0;
        _vexa_l2[i] = 0;
        _vexa_h[i] = 0;
        _vexa_m[i] = 0;
        _vexa_s[i] = 0;
        _vexa_us[i] = 0;
    }
    _vexa_idx = 1;
    vxlib_unrecorded_stops = 0;
    _vexa_start = {};
    _vexa_end = {};
}

__attribute__((constructor)) void before_main(void)
{
    const bool main_program = in_main_program();
    main_copy = main_program;
    if (main_program) {
        vxlib_main_program_copy = 1;
        hold_closed_standard_descriptors();
    }
    vxlib_reset_timers();
    arrange_exit_hook(main_program);
}

void after_main(void)
{
    reported = true;
    write_report_unless_busy();
    write_out_every_stream();
}

} // extern "C"
