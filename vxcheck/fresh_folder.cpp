/*
 * Chooses the root for temporary files and has mkdtemp create a uniquely named folder inside an
 * existing parent.
 */
#include "fresh_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "setup_error.hpp"

namespace vxcheck {

std::filesystem::path temporary_root()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::filesystem::path make_fresh_folder(const std::filesystem::path& parent,
                                        const std::string& stem, std::string_view what)
{
    std::string path = (parent / (stem + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so path then holds the real name.
    if (::mkdtemp(path.data()) == nullptr)
        throw SetupError(
            fmt::format("cannot make {} in {}: {}", what, parent.string(), std::strerror(errno)));
    return path;
}

} // namespace vxcheck
