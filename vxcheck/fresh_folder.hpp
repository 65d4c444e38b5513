// Folders of this run's own, made fresh beside those that other runs make.
#ifndef VXCHECK_FRESH_FOLDER_HPP
#define VXCHECK_FRESH_FOLDER_HPP

#include <filesystem>
#include <string>
#include <string_view>

namespace vxcheck {

// Where temporary files go: TMPDIR, else /tmp.
std::filesystem::path temporary_root();

// A new folder in `parent`, named `stem` and six characters that no other
// folder there has.  Throws SetupError, one line saying that it could not
// make `what` in `parent` and the system's reason.
std::filesystem::path make_fresh_folder(const std::filesystem::path& parent,
                                        const std::string& stem,
                                        std::string_view what = "a folder");

} // namespace vxcheck

#endif
