// Points one of the standard streams at memory for the length of a fuzz
// run, so that a target can check what was written.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

class StreamCapture {
public:
    explicit StreamCapture(std::FILE*& stream)
        : stream_(stream), saved_(stream), captured_(open_memstream(&text_, &size_))
    {
        if (captured_ == nullptr)
            __builtin_trap();
        stream_ = captured_;
    }
    ~StreamCapture()
    {
        if (captured_ != nullptr)
            std::fclose(captured_);
        stream_ = saved_;
        std::free(text_);
    }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Puts the stream back and gives what was written to it.
    std::string_view text()
    {
        std::fclose(captured_);
        captured_ = nullptr;
        stream_ = saved_;
        return {text_, size_};
    }

private:
    std::FILE*& stream_;
    std::FILE* saved_;
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* captured_;
};

// The lines of text, each without its newline, one at a time.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    bool next(std::string_view* line)
    {
        const auto end = rest_.find('\n');
        if (end == std::string_view::npos)
            return false;
        *line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Stops the run at a broken check, naming its line.
inline void check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    __builtin_trap();
}
