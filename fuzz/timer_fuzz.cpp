// Drives the interval timers with a sequence of starts, stops and clock
// readings chosen by the fuzz data, then checks the exit report against a
// model of the same run: every line well formed, each interval's fields
// carried consistently, the total equal to the sum of the recorded
// intervals wherever nothing saturates, and the line of unrecorded stops.
// The library's clock reads reach this target's own gettimeofday.
#include <sys/time.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "stream_capture.hpp"
#include "vxlib_internal.h"

namespace {

timeval now;
bool clock_fails;

// The run as the report must show it.
struct Model {
    std::vector<long long> recorded; // microseconds of each recorded interval
    long long unrecorded = 0;
    timeval start{}; // the stamps, which a failed clock read leaves as they were
    timeval end{};
};

// Reads the fuzz data a few bytes at a time; past its end, zeros.
class Data {
public:
    Data(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return size_ == 0; }
    std::uint64_t take(int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | (size_ > 0 ? (--size_, *data_++) : 0);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

long long micros_between(const timeval& from, const timeval& to)
{
    return (static_cast<long long>(to.tv_sec) - from.tv_sec) * 1000000 +
           (static_cast<long long>(to.tv_usec) - from.tv_usec);
}

void stop(Model& model, int label)
{
    _vexa_stoptime(label);
    if (!clock_fails)
        model.end = now;
    if (model.recorded.size() < VXLIB_TIMER_SLOTS - 1)
        model.recorded.push_back(micros_between(model.start, model.end));
    else
        ++model.unrecorded;
}

void run_step(Data& data, Model& model)
{
    switch (data.take(1) % 5) {
    case 0: {
        const int label = static_cast<int>(static_cast<std::int16_t>(data.take(2)));
        _vexa_starttime(label);
        if (!clock_fails)
            model.start = now;
    } break;
    case 1:
        stop(model, static_cast<int>(static_cast<std::int16_t>(data.take(2))));
        break;
    case 2:
        // Seconds within about 2^39 either way of the Epoch, so that every
        // difference fits the microseconds of a 64-bit count; microseconds
        // within 2^23 either way, beyond a second as a broken clock's.
        now.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(data.take(5) << 24) >> 24);
        now.tv_usec = static_cast<suseconds_t>(static_cast<std::int32_t>(data.take(3) << 8) >> 8);
        break;
    case 3:
        for (auto n = data.take(1) * 8; n > 0; --n)
            stop(model, 0);
        break;
    default:
        clock_fails = !clock_fails;
    }
}

bool parse_int(std::string_view& text, int* value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool expect(std::string_view& text, std::string_view literal)
{
    if (text.substr(0, literal.size()) != literal)
        return false;
    text.remove_prefix(literal.size());
    return true;
}

struct Fields {
    int hours, minutes, seconds, micros;
};

// "%dH-%dM-%dS-%dus", all of the text.
bool parse_fields(std::string_view text, Fields* f)
{
    return parse_int(text, &f->hours) && expect(text, "H-") && parse_int(text, &f->minutes) &&
           expect(text, "M-") && parse_int(text, &f->seconds) && expect(text, "S-") &&
           parse_int(text, &f->micros) && expect(text, "us") && text.empty();
}

bool within_units(const Fields& f)
{
    return f.micros > -1000000 && f.micros < 1000000 && f.seconds > -60 && f.seconds < 60 &&
           f.minutes > -60 && f.minutes < 60;
}

bool one_sign(const Fields& f)
{
    const bool none_negative = f.hours >= 0 && f.minutes >= 0 && f.seconds >= 0 && f.micros >= 0;
    const bool none_positive = f.hours <= 0 && f.minutes <= 0 && f.seconds <= 0 && f.micros <= 0;
    return none_negative || none_positive;
}

__int128 micros_of(const Fields& f)
{
    return ((static_cast<__int128>(f.hours) * 60 + f.minutes) * 60 + f.seconds) * 1000000 +
           f.micros;
}

bool saturated(__int128 micros)
{
    const __int128 limit = static_cast<__int128>(INT_MAX) * 3600000000LL;
    return micros >= limit || micros <= -limit;
}

// An interval line with its labels and its length.
void check_interval_line(std::string_view line, long long micros)
{
    int start_label = 0, stop_label = 0;
    Fields f{};
    check(expect(line, "Timer@") && parse_int(line, &start_label) && expect(line, "-") &&
          parse_int(line, &stop_label) && expect(line, ": ") && parse_fields(line, &f));
    check(within_units(f) && one_sign(f));
    if (!saturated(micros))
        check(micros_of(f) == micros);
}

void check_report(std::string_view report, const Model& model)
{
    Lines lines(report);
    std::string_view line;
    __int128 total = 0;
    bool any_saturated = false;
    for (const long long micros : model.recorded) {
        check(lines.next(&line));
        check_interval_line(line, micros);
        total += micros;
        // The total saturates as it is summed, so a sum that saturated on
        // the way can come back within range with another value.
        any_saturated |= saturated(micros) || saturated(total);
    }
    if (model.unrecorded > 0) {
        check(lines.next(&line));
        const long long shown = model.unrecorded < INT_MAX ? model.unrecorded : INT_MAX;
        int count = 0;
        check(expect(line, "Timer: ") && parse_int(line, &count) && count == shown &&
              line == (count == 1 ? " interval not recorded, the table holds 1023"
                                  : " intervals not recorded, the table holds 1023"));
    }
    Fields f{};
    check(lines.next(&line) && expect(line, "TOTAL: ") && parse_fields(line, &f));
    check(lines.rest().empty() && within_units(f) && one_sign(f));
    if (!any_saturated && !saturated(total))
        check(micros_of(f) == total);
}

} // namespace

extern "C" int gettimeofday(struct timeval* tv, void*)
{
    if (clock_fails)
        return -1;
    *tv = now;
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The exit hook writes out standard output, which here holds nothing.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    now = {};
    clock_fails = false;
    vxlib_reset_timers();
    Model model;
    Data data(bytes, size);
    while (!data.empty())
        run_step(data, model);
    StreamCapture report(stderr);
    after_main();
    check_report(report.text(), model);
    return 0;
}
