// Files as bytes: read whole or in pieces, written whole, or published
// whole into a folder that others read.  Every failure to read or write
// throws FileError, one line naming the file and the system's reason, so
// that a file that cannot be read is never taken as empty; a publish gives
// the reason to its caller, who says what the file was for.
#ifndef VXCHECK_FILE_TEXT_HPP
#define VXCHECK_FILE_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "setup_error.hpp"

namespace vxcheck {

class FileError : public SetupError {
public:
    using SetupError::SetupError;
};

// A file open for reading, read from its start in pieces.
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Up to `size` bytes into `buffer`; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t size);
    // Appends what one read gives, up to `size` bytes; how many it appended.
    std::size_t append_to(std::string& text, std::size_t size);
    // The size the file has now (the bytes a regular file holds).
    std::uint64_t size() const;
    void seek(std::uint64_t offset);

private:
    [[noreturn]] void fail(const char* what) const;

    std::string name_;
    int fd_;
};

std::string read_file(const std::filesystem::path& path);
// The file's bytes, or none when it cannot be read, with errno saying why.
std::optional<std::string> read_file_or_none(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view text);

// Writes the file whole under a fresh name in `scratch`, a folder on the
// file's own file system, then renames it to `path`: a reader, another run
// sharing the folder among them, finds the old file or the whole new one,
// never a part.  Fails with the system's reason, and then leaves no
// temporary file.
std::error_code publish_file(const std::filesystem::path& path, std::string_view text,
                             const std::filesystem::path& scratch);

// A file made whole elsewhere on the same file system, published the same way.
std::error_code move_into_place(const std::filesystem::path& finished,
                                const std::filesystem::path& path);

} // namespace vxcheck

#endif
