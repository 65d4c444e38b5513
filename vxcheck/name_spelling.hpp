// A case's name as results files and the console show it.  A name is the
// bytes of a file's path, which need be neither UTF-8 nor printable; its
// spelling is printable ASCII that reads back to the same bytes.
#ifndef VXCHECK_NAME_SPELLING_HPP
#define VXCHECK_NAME_SPELLING_HPP

#include <optional>
#include <string>
#include <string_view>

namespace vxcheck {

// Printable ASCII as it is, a backslash as \\, every other byte as \xNN,
// as the outputs' lines spell them.
std::string spelled_name(std::string_view name);

// The bytes of a spelling, or none when it holds a backslash that is not
// one of those escapes.
std::optional<std::string> name_from_spelling(std::string_view spelling);

} // namespace vxcheck

#endif
