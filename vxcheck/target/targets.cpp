/*
 * Searches the table of known_targets() by exact architecture name, lists its keys, and tells
 * which targets run without an emulator.
 */
#include "targets.hpp"

#include <algorithm>

namespace vxcheck {

std::optional<Target> find_target(std::string_view arch)
{
    const auto& targets = known_targets();
    auto it = std::find_if(targets.begin(), targets.end(),
                           [&](const Target& t) { return t.arch == arch; });
    if (it == targets.end())
        return std::nullopt;
    // Returned as a copy, so changing it leaves the table alone.
    return *it;
}

std::string_view host_arch()
{
    return VXCHECK_HOST_ARCH;
}

bool runs_natively(const Target& target, std::string_view host)
{
    return target.arch == host || target.qemu == native_column;
}

std::string target_names()
{
    std::string names;
    // The separator is empty only while no name has been added.
    for (const auto& t : known_targets())
        names += (names.empty() ? "" : ", ") + t.arch;
    return names;
}

} // namespace vxcheck
