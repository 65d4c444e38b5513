/*
 * A stream buffer that collects output and passes it to write(2) when it is full or flushed,
 * keeping the first error.
 */
#include "console_buffer.hpp"

#include <cerrno>

#include <unistd.h>

namespace vxcheck {

ConsoleBuffer::ConsoleBuffer(int fd) : fd_(fd)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool ConsoleBuffer::write_out()
{
    const char* next = pbase();
    while (error_ == 0 && next < pptr()) {
        const ssize_t n = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
        // A partial write continues behind the bytes taken; one interrupted by a signal is
        // repeated.
        if (n > 0)
            next += n;
        else if (n < 0 && errno != EINTR)
            error_ = errno;
    }
    // The buffer is emptied after an error too.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c)
{
    if (!write_out())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ConsoleBuffer::sync()
{
    return write_out() ? 0 : -1;
}

} // namespace vxcheck
