// A load of the toolchain settings, as start-up runs it, from hive files of
// 1, 4 and 16 times a base size in two shapes: many values in the product
// key, and chains of keys nested as deep as a key may go. Then a hive of each
// shape just under the largest file the hive reads. Each figure is the best
// of a few loads, each by a backend that starts with nothing in memory, as a
// newly started program does.
//   kw_bench_hive [SECONDS]   stops growing a shape once a load took longer

#include "platform/core/RegistryBackend.h"
#include "platform/posix/RegistryHive.h"
#include "settings/ToolchainSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The largest hive file that is read at all, and how deep keys may nest below
// the root name.
constexpr std::size_t FileCap = 16u << 20;
constexpr int NestingLimit = 512;

constexpr std::size_t BaseValues = 12500;
constexpr int BaseChains = 1;

std::string ProductKey()
{
    std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]\r\n@=\"Kestrelwork\"\r\n";
    for (const auto& setting : kw::ToolchainSettingTable)
        text += std::string("\"") + setting.name + "\"=\"C:\\\\gp2x\\\\" + setting.name + "\"\r\n";
    return text;
}

std::string ValueLine(std::size_t i)
{
    char line[96];
    std::snprintf(line, sizeof line, "\"Value%07zu\"=\"C:\\\\Program Files\\\\tools\\\\number %zu\"\r\n", i, i);
    return line;
}

// The product key with `count` more values, or as many as stay under `limit` bytes.
std::string ManyValues(std::size_t count, std::size_t limit = FileCap)
{
    std::string text = ProductKey();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line = ValueLine(i);
        if (text.size() + line.size() + 2 > limit)
            break;
        text += line;
    }
    return text + "\r\n";
}

// `chains` keys below the product key, each with its descendants nested to
// the limit, every level a header of its own as the registry editor exports
// them; or as many as stay under `limit` bytes.
std::string NestedChains(int chains, std::size_t limit = FileCap)
{
    std::string text = ProductKey() + "\r\n";
    for (int chain = 0; chain < chains; ++chain) {
        std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork\\chain" + std::to_string(chain);
        for (int depth = 3; depth <= NestingLimit; ++depth) {
            const std::string header = "[" + path + "]\r\n\"Depth\"=dword:" + std::to_string(depth % 10) + "\r\n\r\n";
            if (text.size() + header.size() > limit)
                return text;
            text += header;
            path += "\\level";
        }
    }
    return text;
}

struct Figure {
    double seconds = 0;
    bool complete = false;  // the twelve settings read back
};

// Best of `runs`, or the first alone when it took longer than `budget` seconds.
Figure LoadFrom(const fs::path& file, int runs, double budget)
{
    Figure best{1e300, true};
    for (int run = 0; run < runs; ++run) {
        kw::RegistryHive hive(file);  // nothing in memory yet, as at start-up
        const kw::ScopedOverride<kw::RegistryBackend> use(hive);
        kw::TToolchainSettings settings;
        const auto start = Clock::now();
        kw::LoadToolchainSettingsInto(settings);
        best.seconds = std::min(best.seconds, std::chrono::duration<double>(Clock::now() - start).count());
        best.complete = best.complete && settings.GP2XLib == "C:\\gp2x\\GP2XLib";
        if (best.seconds > budget)
            break;
    }
    return best;
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Prints one row; false once a load took longer than `budget` seconds.
bool Row(const fs::path& folder, const char* shape, const char* size, const std::string& bytes, double budget)
{
    const fs::path file = folder / "registry.reg";
    WriteFile(file, bytes);
    const Figure figure = LoadFrom(file, 3, budget);
    const double megabytes = static_cast<double>(bytes.size()) / (1 << 20);
    std::printf("  %-8s %-6s %8.2f MiB %10.1f ms %8.1f ms/MiB%s\n", shape, size, megabytes, figure.seconds * 1e3,
                figure.seconds * 1e3 / megabytes, figure.complete ? "" : "   (settings not read back)");
    std::fflush(stdout);
    return figure.seconds <= budget;
}

} // namespace

int main(int argc, char** argv)
{
    const double budget = argc > 1 ? std::atof(argv[1]) : 20.0;
    char pattern[] = "/tmp/kw-bench-hive-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path folder = pattern;

    std::printf("Load of the settings from a hive (best of 3, each from a fresh backend):\n");
    std::printf("  %-8s %-6s %12s %13s %15s\n", "shape", "size", "file", "load", "per MiB");
    const struct {
        const char* label;
        std::size_t values;
        int chains;
    } sizes[] = {{"1x", BaseValues, BaseChains},
                 {"4x", 4 * BaseValues, 4 * BaseChains},
                 {"16x", 16 * BaseValues, 16 * BaseChains},
                 {"cap", static_cast<std::size_t>(-1), 1 << 30}};
    for (const auto& size : sizes) {
        if (!Row(folder, "values", size.label, ManyValues(size.values), budget)) {
            std::printf("  values: larger sizes skipped, past %.0f s\n", budget);
            break;
        }
    }
    for (const auto& size : sizes) {
        if (!Row(folder, "nesting", size.label, NestedChains(size.chains), budget)) {
            std::printf("  nesting: larger sizes skipped, past %.0f s\n", budget);
            break;
        }
    }
    fs::remove_all(folder);
    return 0;
}
