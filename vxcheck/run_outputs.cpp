/*
 * Holds the table of a run's outputs and carries it out. A StreamedOutputs opens the files of the
 * streamed rows and hands out their listeners, which write while cases finish; finish() then
 * checks that the files took everything. write_ended_outputs() serves the other rows from the
 * ended run.
 */
#include "run_outputs.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "file_text.hpp"
#include "junit.hpp"
#include "report/writers.hpp"
#include "results_json.hpp"
#include "setup_error.hpp"
#include "tap.hpp"

namespace vxcheck {

namespace {

void write_json(const std::filesystem::path& path, const EndedRun& run)
{
    write_results_file(path, run.results);
}

void write_junit(const std::filesystem::path& path, const EndedRun& run)
{
    write_results_file(path, results_to_junit(run.results));
}

void write_html(const std::filesystem::path& path, const EndedRun& run)
{
    write_file(path, report_html(grade_runs({{run.label, run.results}}, std::nullopt)));
}

std::unique_ptr<RunListener> stream_tap(std::ostream& out)
{
    return std::make_unique<TapWriter>(out);
}

// Each row sets one of its two functions and leaves the other null, and the loops below choose by
// that. A row's place is also its index in OutputFiles.
constexpr std::array<RunOutput, 4> outputs{{
    {"--json", "Write the results as JSON", nullptr, write_json},
    {"--junit", "Write the results as JUnit XML", nullptr, write_junit},
    {"--html", "Write the run's report as one self-contained HTML page", nullptr, write_html},
    {"--tap", "Write TAP version 13 as cases finish, into this file or - for standard output",
     stream_tap, nullptr},
}};

} // namespace

std::span<const RunOutput> run_outputs()
{
    return outputs;
}

StreamedOutputs::StreamedOutputs(const OutputFiles& files, std::ostream& standard_output)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // `files` is indexed by row, so it needs an entry for each, empty where the output was not
        // asked for.
        if (!files[i] || !outputs[i].stream)
            continue;
        Stream stream{*files[i], nullptr, nullptr};
        if (stream.path == "-") {
            on_standard_output_ = true;
        }
        else {
            stream.file =
                std::make_unique<std::ofstream>(stream.path, std::ios::binary | std::ios::trunc);
            if (!*stream.file)
                throw SetupError(
                    fmt::format("{}: cannot write: {}", stream.path, std::strerror(errno)));
        }
        // The listener writes into a stream held by pointer, so the file keeps its address when
        // the Stream moves into the vector and when the vector grows. The plain pointers in
        // listeners_ stay good for the same reason.
        stream.listener = outputs[i].stream(stream.file ? *stream.file : standard_output);
        listeners_.push_back(stream.listener.get());
        streams_.push_back(std::move(stream));
    }
}

void StreamedOutputs::finish()
{
    // flush() also reports a write that failed earlier, as the stream stays failed. Standard
    // output has no file here and is passed over.
    for (auto& stream : streams_)
        if (stream.file && !stream.file->flush())
            throw SetupError(fmt::format("{}: cannot write", stream.path));
}

void write_ended_outputs(const OutputFiles& files, const EndedRun& run)
{
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (files[i] && outputs[i].write)
            outputs[i].write(*files[i], run);
}

} // namespace vxcheck
