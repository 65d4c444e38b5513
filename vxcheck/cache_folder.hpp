// The build cache's folder, held for the whole run.  A run that finds no
// other run holding it removes the build folders that interrupted runs
// left behind.
#ifndef VXCHECK_CACHE_FOLDER_HPP
#define VXCHECK_CACHE_FOLDER_HPP

#include <filesystem>

namespace vxcheck {

class CacheFolder {
public:
    // An empty `dir` is a private folder of this run, removed at its end.
    // Throws SetupError when the folder cannot be made.
    explicit CacheFolder(std::filesystem::path dir);
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;
    ~CacheFolder();

    const std::filesystem::path& path() const { return path_; }

    // A fresh folder for one build, inside the cache so that its results
    // move into place by a rename.
    std::filesystem::path make_build_folder() const;

private:
    std::filesystem::path path_;
    int lock_ = -1;
    bool private_ = false;
};

} // namespace vxcheck

#endif
