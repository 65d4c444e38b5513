#include "cache_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include "fresh_folder.hpp"
#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

constexpr const char* build_prefix = "build-";

void remove_build_folders(const fs::path& dir)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        std::error_code ignored;
        if (entry.path().filename().string().starts_with(build_prefix) &&
            entry.is_directory(ignored))
            fs::remove_all(entry.path(), ignored);
    }
}

} // namespace

// Absolute, since the builds run in each case's own folder.
CacheFolder::CacheFolder(fs::path dir) : path_(dir.empty() ? dir : fs::absolute(dir))
{
    if (path_.empty()) {
        path_ = make_fresh_folder(temporary_root(), "vxcheck-builds-");
        private_ = true;
        return;
    }
    std::error_code error;
    fs::create_directories(path_, error);
    if (error)
        throw SetupError(
            fmt::format("cannot make the build cache {}: {}", path_.string(), error.message()));
    // Every run holds the lock shared; only a run alone may clean.  A cache
    // that this run may only read has no lock file to make, and nothing of
    // this run's to protect.
    const auto lock = path_ / "lock";
    lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_ < 0)
        return;
    if (::flock(lock_, LOCK_EX | LOCK_NB) == 0)
        remove_build_folders(path_);
    ::flock(lock_, LOCK_SH);
}

CacheFolder::~CacheFolder()
{
    if (lock_ >= 0)
        ::close(lock_);
    if (private_) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
}

fs::path CacheFolder::make_build_folder() const
{
    return make_fresh_folder(path_, build_prefix);
}

} // namespace vxcheck
