#include <gtest/gtest.h>

#include "timer_report.hpp"

using vxcheck::total_microseconds;

namespace {

TEST(TimerReport, TotalLineInMicroseconds)
{
    const std::pair<std::string, std::optional<std::int64_t>> table[] = {
        {"TOTAL: 0H-0M-0S-0us\n", 0},
        {"Timer@0012-0034: 0H-0M-1S-500000us\nTOTAL: 0H-0M-1S-500000us\n", 1500000},
        {"TOTAL: 1H-2M-3S-4us\n", ((1 * 60 + 2) * 60 + 3) * 1000000LL + 4},
        {"TOTAL: 0H-0M-0S-7us", 7},     // no final newline
        {"TOTAL: 0H-0M-0S-7us\r\n", 7}, // a CRLF line
        {"program's own text\nTOTAL: 0H-0M-2S-0us\n", 2000000},
        {"TOTAL: 0H-0M-1S-0us\nTOTAL: 0H-0M-3S-0us\n", 3000000}, // the last one counts
        // no report, or something that only looks like one
        {"", std::nullopt},
        {"TOTAL: 0H-0M-0S\n", std::nullopt},
        {"TOTAL: xH-0M-0S-0us\n", std::nullopt},
        {" TOTAL: 0H-0M-0S-0us\n", std::nullopt},
        {"TOTAL: 0H-0M-0S-0us extra\n", std::nullopt},
        {"TOTAL: 1X-2M-3S-4us\n", std::nullopt},
        // a total beyond 64-bit microseconds is none, never a wrapped number
        {"TOTAL: 9223372036854775807H-0M-0S-0us\n", std::nullopt},
        {"TOTAL: 2562047788H-0M-0S-0us\n", 2562047788LL * 3600000000LL},
        {"TOTAL: 2562047789H-0M-0S-0us\n", std::nullopt},
        {"TOTAL: 0H-0M-0S-9223372036854775807us\n", 9223372036854775807LL},
        {"TOTAL: 0H-0M-1S-9223372036854775807us\n", std::nullopt},
        {"TOTAL: 0H-0M-1S-0us\nTOTAL: 99999999999999999999H-0M-0S-0us\n", std::nullopt},
        {"TOTAL: -2562047789H-0M-0S-0us\n", std::nullopt},
        {"TOTAL: 0H-0M-1S-0us\nTOTAL: 9223372036854775807H-0M-0S-0us\n",
         std::nullopt}, // the last one counts
    };
    for (const auto& [text, total] : table) {
        SCOPED_TRACE(text);
        EXPECT_EQ(total_microseconds(text), total);
    }
}

} // namespace
