// The files that a build read beyond its own source, as the compiler and
// the assembler name them, and a manifest of their content kept beside a
// cached build, so that a changed header or included file is seen.
#ifndef VXCHECK_BUILD_INPUTS_HPP
#define VXCHECK_BUILD_INPUTS_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vxcheck {

// The prerequisites of the first rule of a dependency file in make's form,
// as written by the C compiler's -MD and the assembler's --MD: blanks and
// escaped newlines separate them, "\ " and "\#" stand for the byte, "$$"
// for "$".
std::vector<std::string> dependencies_of(const std::string& rule);

struct RecordedInput {
    std::filesystem::path path;
    std::string digest;
};

// A digest of the file's bytes, or none when it cannot be read.
std::optional<std::string> file_digest(const std::filesystem::path& path);

// Each input as its digest and its path; a path cannot hold a NUL byte,
// which ends each.
std::string manifest_text(const std::vector<RecordedInput>& inputs);

// None when the text is not a manifest.
std::optional<std::vector<RecordedInput>> parse_manifest(const std::string& text);

// True when every input still has the recorded content.
bool inputs_unchanged(const std::vector<RecordedInput>& inputs);

} // namespace vxcheck

#endif
