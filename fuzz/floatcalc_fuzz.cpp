// Runs the whole float program on arbitrary input and checks what it
// writes: eight lines "ok", a line per radius read (a float, a space, an
// integer), then the array line; or, when it refuses the input, status 1,
// exactly one "floatcalc: " line on standard error, and only the lines
// written before the refusal on standard output.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "floatcalc.hpp"
#include "stdin_from.hpp"
#include "stream_capture.hpp"

namespace {

bool is_digits(std::string_view text, bool hex)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (hex ? !std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(c)
                : !std::isdigit(c))
            return false;
    return true;
}

bool is_integer(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return is_digits(text, false) && (text == "0" || text.front() != '0');
}

// "%a" of a float: 0x1, up to six fraction digits without trailing zeros,
// a signed exponent; zero as 0x0p+0; or inf or nan; each with a sign.
bool is_float_text(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    if (text == "inf" || text == "nan" || text == "0x0p+0")
        return true;
    if (text.substr(0, 3) != "0x1")
        return false;
    text.remove_prefix(3);
    const auto p = text.find('p');
    if (p == std::string_view::npos)
        return false;
    std::string_view fraction = text.substr(0, p);
    if (!fraction.empty()) {
        if (fraction.front() != '.')
            return false;
        fraction.remove_prefix(1);
        if (fraction.size() > 6 || fraction.back() == '0' || !is_digits(fraction, true))
            return false;
    }
    const std::string_view exponent = text.substr(p + 1);
    return exponent.size() >= 2 && (exponent.front() == '+' || exponent.front() == '-') &&
           is_integer(exponent.substr(1)) && exponent[1] != '-';
}

bool is_radius_line(std::string_view line)
{
    const auto space = line.find(' ');
    return space != std::string_view::npos && is_float_text(line.substr(0, space)) &&
           is_integer(line.substr(space + 1));
}

bool is_array_line(std::string_view line)
{
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !is_integer(line.substr(0, colon)))
        return false;
    const int count = std::atoi(std::string(line.substr(0, colon)).c_str());
    std::string_view rest = line.substr(colon + 1);
    for (int i = 0; i < count; ++i) {
        if (rest.empty() || rest.front() != ' ')
            return false;
        rest.remove_prefix(1);
        const auto end = rest.find(' ');
        if (!is_float_text(rest.substr(0, end)))
            return false;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    return count <= 10 && rest.empty();
}

bool is_one_error_line(std::string_view text)
{
    constexpr std::string_view prefix = "floatcalc: ";
    return text.substr(0, prefix.size()) == prefix && text.find('\n') == text.size() - 1;
}

void check_output(std::string_view out, int status)
{
    Lines lines(out);
    std::string_view line;
    for (int i = 0; i < 8; ++i)
        check(lines.next(&line) && line == "ok");
    int radius_lines = 0;
    bool array_line = false;
    while (lines.next(&line)) {
        check(!array_line);
        if (radius_lines < 9) {
            check(is_radius_line(line));
            ++radius_lines;
        }
        else {
            check(is_array_line(line));
            array_line = true;
        }
    }
    check(lines.rest().empty());
    check(status == 0 ? array_line : radius_lines < 9 && !array_line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StdinFrom input(data, size);
    StreamCapture output(stdout);
    StreamCapture errors(stderr);
    const int status = run_floatcalc();
    const std::string_view error_text = errors.text();
    check(status == 0 ? error_text.empty() : status == 1 && is_one_error_line(error_text));
    check_output(output.text(), status);
    return 0;
}
