// The files a run writes beside its display: one row per output, its
// option, its help and its writer.  A streamed output is written as cases
// finish, the others once the run has ended.
#ifndef VXCHECK_RUN_OUTPUTS_HPP
#define VXCHECK_RUN_OUTPUTS_HPP

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listener.hpp"
#include "results.hpp"

namespace vxcheck {

// A run that has ended, as its outputs are written.
struct EndedRun {
    const RunResults& results;
    std::string label; // the run's name in its report
};

struct RunOutput {
    std::string_view option; // "--json"
    std::string_view help;
    // A streamed output has a listener that writes into `out`; any other
    // is written whole into its file once the run has ended.
    std::unique_ptr<RunListener> (*stream)(std::ostream& out);
    void (*write)(const std::filesystem::path& path, const EndedRun& run);
};

std::span<const RunOutput> run_outputs();

// The files given for each of run_outputs(), in its order.
using OutputFiles = std::vector<std::optional<std::string>>;

// The streamed outputs asked for, open while the run goes: each into its
// file, or into standard output for "-".
class StreamedOutputs {
public:
    // Throws SetupError for a file that cannot be opened.
    StreamedOutputs(const OutputFiles& files, std::ostream& standard_output);
    // Whether one of them takes standard output, where the display then
    // cannot go.
    bool on_standard_output() const { return on_standard_output_; }
    const std::vector<RunListener*>& listeners() const { return listeners_; }
    // Throws SetupError naming a file that could not be written whole.
    void finish();

private:
    struct Stream {
        std::string path;
        std::unique_ptr<std::ofstream> file; // none for standard output
        std::unique_ptr<RunListener> listener;
    };
    std::vector<Stream> streams_;
    std::vector<RunListener*> listeners_;
    bool on_standard_output_ = false;
};

// Writes each of the outputs asked for that is written once the run has
// ended; throws SetupError naming a file that cannot be written.
void write_ended_outputs(const OutputFiles& files, const EndedRun& run);

} // namespace vxcheck

#endif
