// Runs fuzz targets without libFuzzer, with the plain compiler: every
// input of a target's corpus once, so that each target keeps building and
// every input it was ever fed (the crash inputs among them) stays clean.
//   fuzz_replay <target> <file or folder>...
// A folder's files run in name order; the empty input runs as well (and
// alone for a corpus folder that does not exist yet). The name of each
// input goes to stderr before it runs, so a crash names it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/replay/replay_targets.h"

namespace {

bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\n");
        return 2;
    }
    const corvane::FuzzTarget* target = nullptr;
    for (const corvane::FuzzTarget& t : corvane::fuzzTargets())
        if (std::strcmp(t.name, argv[1]) == 0)
            target = &t;
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else if (!std::filesystem::exists(path, error)) {
            // A target nobody has fuzzed yet: the empty input only.
            std::fprintf(stderr, "fuzz_replay: no corpus %s yet\n", argv[i]);
        } else {
            std::fprintf(stderr, "fuzz_replay: %s is neither a file nor a folder\n", argv[i]);
            return 2;
        }
    }
    static const std::uint8_t none = 0;
    std::fprintf(stderr, "%s: the empty input\n", target->name);
    target->run(&none, 0);
    std::vector<std::uint8_t> bytes;
    for (const std::filesystem::path& path : inputs) {
        if (!readFile(path, &bytes)) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", path.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s: %s\n", target->name, path.c_str());
        // A copy of exactly the input's size, so reads past it are caught
        // by the sanitized build.
        std::vector<std::uint8_t> input(bytes);
        target->run(input.empty() ? &none : input.data(), input.size());
    }
    std::fprintf(stderr, "%s: %zu inputs ran clean\n", target->name, inputs.size() + 1);
    return 0;
}
