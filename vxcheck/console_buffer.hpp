// vxcheck's own standard output, written with write(2) so that the reason
// of a failed write is kept until the end, when the run says it failed.
#ifndef VXCHECK_CONSOLE_BUFFER_HPP
#define VXCHECK_CONSOLE_BUFFER_HPP

#include <array>
#include <streambuf>

namespace vxcheck {

class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(int fd);
    // The errno of the first write that failed, or 0.  Once one failed,
    // every later write fails too, so that the stream is bad.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool write_out();

    int fd_;
    int error_ = 0;
    std::array<char, 8192> buffer_{};
};

} // namespace vxcheck

#endif
