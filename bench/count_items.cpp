// Runs N items of one workload, for counting instructions under callgrind:
//   count_items list                 the workloads' names
//   count_items NAME input N         the input text for N items
//   count_items NAME lib|direct N    the N items, reading standard input
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "workloads.hpp"

namespace {

const workload::Pair* find(const char* name)
{
    for (const auto& pair : workload::kPairs)
        if (std::strcmp(pair.name, name) == 0)
            return &pair;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        for (const auto& pair : workload::kPairs)
            std::printf("%s\n", pair.name);
        return 0;
    }
    const workload::Pair* pair = argc == 4 ? find(argv[1]) : nullptr;
    if (pair == nullptr) {
        std::fprintf(stderr, "usage: count_items list | NAME input|lib|direct N\n");
        return 2;
    }
    const int items = std::atoi(argv[3]);
    if (std::strcmp(argv[2], "input") == 0) {
        if (pair->input != nullptr)
            std::fputs(workload::input_text(*pair->input, items / pair->input->count + 1).c_str(),
                       stdout);
        return 0;
    }
    void (*item)() = std::strcmp(argv[2], "lib") == 0 ? pair->lib : pair->direct;
    for (int i = 0; i < items; ++i)
        item();
    // The timer workload leaves intervals in the table; cleared, the exit
    // report costs the same for every count, and drops out of the difference.
    vxlib_reset_timers();
    return 0;
}
