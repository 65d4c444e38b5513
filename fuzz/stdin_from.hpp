// Makes a fuzzer's data the program's standard input for one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Swaps the global stdin for a stream that reads the caller's bytes in place until destruction, so
// those bytes must outlive the object.
class StdinFrom {
public:
    // With no bytes, /dev/null gives end of input at once, since fmemopen may refuse a size of
    // zero.
    StdinFrom(const std::uint8_t* data, std::size_t size)
        : saved_(stdin), in_(size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r")
                                      : std::fopen("/dev/null", "r"))
    {
        if (in_ == nullptr)
            __builtin_trap();
        stdin = in_;
    }
    ~StdinFrom()
    {
        stdin = saved_;
        std::fclose(in_);
    }
    StdinFrom(const StdinFrom&) = delete;
    StdinFrom& operator=(const StdinFrom&) = delete;

private:
    std::FILE* saved_;
    std::FILE* in_;
};
