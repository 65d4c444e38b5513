/*
 * Wraps the POSIX calls for reading, writing and renaming files, starting a read or write again
 * when a signal interrupts it. Reads go through InputFile, which owns its descriptor, and its
 * failures end in fail_on, which throws. publish_file returns an error code instead: it fills a
 * temporary file, then hands it to move_into_place. The reason for a failure travels in errno, so
 * cleanup on the way must preserve it.
 */
#include "file_text.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace vxcheck {

namespace {

constexpr std::size_t piece = 1 << 16;

[[noreturn]] void fail_on(const std::string& name, const char* what)
{
    throw FileError(fmt::format("{}: cannot {}: {}", name, what, std::strerror(errno)));
}

// 0, or -1 with errno saying why; the file is closed either way.
int write_and_close(int fd, std::string_view text)
{
    // One write may take only part of the text, so the rest goes round again: 10 bytes with 4
    // written leaves 6. Empty text skips straight to the close.
    while (!text.empty()) {
        const auto written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            // The close may overwrite errno, so the reason the write failed is kept across it.
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return ::close(fd);
}

struct Temporary {
    int fd;
    std::filesystem::path path;
};

// A name that no other thread or process takes: this process's number and
// a count of its own; a name that one before it left behind is passed over.
Temporary create_temporary(const std::filesystem::path& folder, const std::string& name)
{
    static std::atomic<unsigned long> count{0};
    for (;;) {
        auto path = folder / fmt::format(".{}.{}.{}", name, ::getpid(), count++);
        // O_EXCL refuses a name that exists, and the loop then tries the next count. Any other
        // error returns a negative fd, with errno left for the caller.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return {fd, std::move(path)};
    }
}

} // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : name_(path.string()), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (fd_ < 0)
        fail("open");
}

InputFile::~InputFile()
{
    ::close(fd_);
}

void InputFile::fail(const char* what) const
{
    fail_on(name_, what);
}

std::size_t InputFile::read(char* buffer, std::size_t size)
{
    for (;;) {
        const auto got = ::read(fd_, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            fail("read");
    }
}

std::size_t InputFile::append_to(std::string& text, std::size_t size)
{
    // A piece at a time: the room asked for may be the whole output limit,
    // and making it ready would cost far more than most files hold.
    size = std::min(size, piece);
    const auto start = text.size();
    // The text grows to make room and is then cut to what arrived: 100 bytes, grown by 65536 with
    // 20 read, end as 120.
    text.resize(start + size);
    const auto got = read(text.data() + start, size);
    text.resize(start + got);
    return got;
}

std::uint64_t InputFile::size() const
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        fail("read");
    return static_cast<std::uint64_t>(status.st_size);
}

void InputFile::seek(std::uint64_t offset)
{
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        fail("read");
}

std::string read_file(const std::filesystem::path& path)
{
    InputFile in(path);
    std::string text;
    // The size only saves reallocations; the loop reads until a read gives 0, so a file that grows
    // meanwhile is still read to its end.
    text.reserve(static_cast<std::size_t>(in.size()));
    while (in.append_to(text, piece) > 0) {
    }
    return text;
}

std::optional<std::string> read_file_or_none(const std::filesystem::path& path)
{
    try {
        return read_file(path);
    }
    catch (const FileError&) {
        return std::nullopt;
    }
}

void write_file(const std::filesystem::path& path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write_and_close(fd, text) != 0)
        fail_on(path.string(), "write");
}

std::error_code publish_file(const std::filesystem::path& path, std::string_view text,
                             const std::filesystem::path& scratch)
{
    const auto [fd, temporary] = create_temporary(scratch, path.filename().string());
    if (fd < 0)
        return {errno, std::generic_category()};
    std::error_code error;
    if (write_and_close(fd, text) != 0)
        error.assign(errno, std::generic_category());
    else
        error = move_into_place(temporary, path);
    // The reason is already held in error, so the unlink cannot change what is returned.
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

std::error_code move_into_place(const std::filesystem::path& finished,
                                const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::rename(finished, path, error);
    return error;
}

} // namespace vxcheck
