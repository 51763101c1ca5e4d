// Runs a fuzz target without libFuzzer, so that a plain build keeps every target
// working: each seed given (files, or folders of files), then -runs=N mutations of
// them drawn from a fixed seed, so that a failure repeats on every run. A crash
// saves the input that caused it as crash-<target> in the working folder.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// The target linked into this driver; it runs once for each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the signal handler writes: set before each input runs.
const Bytes* g_current = nullptr;
// A fixed buffer, so the signal handler needs no allocation; main fills it before installing the
// handlers.
char g_crashFile[4096] = "crash-input";

void saveCurrentInput(int signal)
{
    // Uses only open, write and close from the handler; when no input is running, nothing is
    // saved.
    const int fd = g_current ? open(g_crashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (fd >= 0) {
        [[maybe_unused]] ssize_t written = write(fd, g_current->data(), g_current->size());
        close(fd);
        constexpr char saved[] = "the input that crashed is saved as ";
        written = write(STDERR_FILENO, saved, sizeof saved - 1);
        written = write(STDERR_FILENO, g_crashFile, std::strlen(g_crashFile));
        written = write(STDERR_FILENO, "\n", 1);
    }
    // Restores the default action and raises the signal again, so the process still ends by that
    // signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

Bytes readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A path that cannot be opened reads as an empty seed.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Bytes> readSeeds(const std::vector<std::filesystem::path>& paths)
{
    std::vector<Bytes> seeds;
    for (const std::filesystem::path& path : paths) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            // Folder entries are sorted, so seeds and the mutation stream come in the same order
            // on every run.
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const std::filesystem::path& file : files)
            seeds.push_back(readFile(file));
    }
    return seeds;
}

// A few edits of one seed: bit flips, new bytes, cuts and pieces of another seed.
Bytes mutated(const std::vector<Bytes>& seeds, std::mt19937& random)
{
    // Gives 0 for n = 0, so an empty seed list or empty data never divides by zero.
    const auto below = [&random](std::size_t n) { return n ? random() % n : 0; };
    Bytes data = seeds[below(seeds.size())];
    for (int edits = 1 + int(below(4)); edits > 0; --edits) {
        // at may equal the size: an insert then appends, while the bit flip below checks bounds.
        const std::size_t at = below(data.size() + 1);
        switch (below(5)) {
        case 0:
            if (at < data.size())
                data[at] ^= std::uint8_t(1u << below(8));
            break;
        case 1:
            data.insert(data.begin() + std::ptrdiff_t(at), std::uint8_t(random()));
            break;
        case 2:
            // Removes up to 16 bytes; at the end of the data it removes nothing.
            data.erase(
                data.begin() + std::ptrdiff_t(at),
                data.begin() +
                    std::ptrdiff_t(at + below(std::min<std::size_t>(data.size() - at, 16) + 1)));
            break;
        case 3:
            data.resize(at);
            break;
        default: {
            const Bytes& other = seeds[below(seeds.size())];
            // An empty other seed gives from = 0 and count = 0, so nothing is inserted.
            const std::size_t from = below(other.size());
            const std::size_t count = below(std::min<std::size_t>(other.size() - from, 64) + 1);
            data.insert(data.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                        other.begin() + std::ptrdiff_t(from + count));
        }
        }
    }
    return data;
}

void run(const Bytes& data)
{
    // Marks the input the handler saves; it is cleared afterwards, so a crash outside any run
    // saves nothing.
    g_current = &data;
    LLVMFuzzerTestOneInput(data.data(), data.size());
    g_current = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Without -runs only the seeds run; text atol cannot read also gives 0.
    long runs = 0;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0)
            runs = std::atol(argv[i] + 6);
        else
            paths.emplace_back(argv[i]);
    }
    const std::vector<Bytes> seeds = readSeeds(paths);
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: %s [-runs=N] SEED-FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    // Named after the program: a program "fuzz_profile" saves "crash-fuzz_profile" in the working
    // folder.
    const std::filesystem::path crashFile =
        std::filesystem::current_path() /
        ("crash-" + std::filesystem::path(argv[0]).filename().string());
    // snprintf cuts a longer path to fit the buffer.
    std::snprintf(g_crashFile, sizeof g_crashFile, "%s", crashFile.c_str());
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, saveCurrentInput);

    for (const Bytes& seed : seeds)
        run(seed);
    // A fixed seed, so the same seeds always yield the same mutations.
    std::mt19937 random(20240901u);
    for (long i = 0; i < runs; ++i)
        run(mutated(seeds, random));
    std::printf("%zu seeds and %ld mutations ran\n", seeds.size(), runs);
    return 0;
}
