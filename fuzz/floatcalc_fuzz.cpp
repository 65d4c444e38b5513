// Runs the whole float program on arbitrary input: every run must end with
// status 0 and nothing on standard error, or status 1 and one error line.
#include <cstdlib>
#include <cstring>

#include "floatcalc.hpp"
#include "stdin_from.hpp"

namespace {

class StderrCaptured {
public:
    StderrCaptured() : saved_(stderr), captured_(open_memstream(&text_, &size_)) {
        if (captured_ == nullptr) __builtin_trap();
        stderr = captured_;
    }
    ~StderrCaptured() {
        stderr = saved_;
        std::free(text_);
    }
    StderrCaptured(const StderrCaptured &) = delete;
    StderrCaptured &operator=(const StderrCaptured &) = delete;

    // Closes the stream and gives what was written.
    const char *text(std::size_t *size) {
        std::fclose(captured_);
        *size = size_;
        return text_;
    }

private:
    std::FILE *saved_;
    char *text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE *captured_;
};

bool is_one_error_line(const char *text, std::size_t size) {
    constexpr const char prefix[] = "floatcalc: ";
    if (size < sizeof prefix || std::strncmp(text, prefix, sizeof prefix - 1) != 0) return false;
    return std::memchr(text, '\n', size) == text + size - 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The program's output is not examined and would only flood the log.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    StdinFrom input(data, size);
    StderrCaptured errors;
    const int status = run_floatcalc();
    std::size_t error_size = 0;
    const char *error_text = errors.text(&error_size);
    if (status == 0 && error_size == 0) return 0;
    if (status == 1 && is_one_error_line(error_text, error_size)) return 0;
    __builtin_trap();
}
