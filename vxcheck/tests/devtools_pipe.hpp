// Chromium driven over its DevTools protocol through the pipe that
// --remote-debugging-pipe opens: JSON messages, each ended by a NUL byte,
// commands into the browser's descriptor 3, answers and events out of its
// descriptor 4.  Nothing listens on a port.
#ifndef VXCHECK_TESTS_DEVTOOLS_PIPE_HPP
#define VXCHECK_TESTS_DEVTOOLS_PIPE_HPP

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include <nlohmann/json.hpp>

namespace vxcheck::test {

class DevToolsPipe {
public:
    // Starts `argv`, which holds --remote-debugging-pipe, in a process
    // group of its own with its output into `log`.  Every answer must come
    // within `limit` of the start.
    DevToolsPipe(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& log, std::chrono::seconds limit);
    DevToolsPipe(const DevToolsPipe&) = delete;
    DevToolsPipe& operator=(const DevToolsPipe&) = delete;
    // Closes the browser, and kills what is left of its group.
    ~DevToolsPipe();

    // The result of a command, sent to the session when one is given.
    // Throws std::runtime_error for an error answer, or none in time.
    nlohmann::json call(const std::string& method,
                        const nlohmann::json& params = nlohmann::json::object(),
                        const std::string& session = {});
    // The next event of the session, one that came during an earlier call too.
    nlohmann::json wait_for(const std::string& event, const std::string& session);

private:
    nlohmann::json next_message();
    std::string log_end() const;

    std::filesystem::path log_;

    pid_t pid_ = -1;
    int commands_ = -1; // the browser reads them as its descriptor 3
    int answers_ = -1;  // the browser writes them as its descriptor 4
    std::string unread_;
    std::vector<nlohmann::json> events_;
    int last_id_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

} // namespace vxcheck::test

#endif
