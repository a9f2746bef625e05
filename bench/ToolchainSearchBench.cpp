// How long "AutoConfig Module" searches: with this machine's compilers (its
// g++ and, when installed, Debian's ARM cross compiler) and with nothing to
// find (an empty PATH and fixed folders under an empty root). Each figure
// is the median of several searches, with how many toolchains each found,
// so a figure from a machine that found none says so.

#include "platform/core/ScopedOverride.h"
#include "platform/qt/TimedProgramRunner.h"
#include "settings/ToolchainSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kw::ToolchainTarget;

struct Figure {
    double medianMs = 0;
    double bestMs = 0;
    std::size_t found = 0;
};

Figure Time(ToolchainTarget target, int runs)
{
    kw::TimedProgramRunner runner;
    std::vector<double> times;
    std::size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        found = kw::SearchToolchains(target, runner).found.size();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), found};
}

void Print(const char* what, ToolchainTarget target, const Figure& figure)
{
    std::printf("toolchain search, %s, %s: median %.3f ms, best %.3f ms, %zu found\n", what,
                target == ToolchainTarget::PC ? "PC" : "GP2X", figure.medianMs, figure.bestMs, figure.found);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    constexpr int runs = 15;
    for (ToolchainTarget target : {ToolchainTarget::PC, ToolchainTarget::GP2X})
        Print("this machine", target, Time(target, runs));

    QTemporaryDir empty;
    if (!empty.isValid())
        return 1;
    kw::SystemFolders noFixedFolders{empty.path().toStdString()};
    const kw::ScopedOverride<kw::SystemFolders> useThem(noFixedFolders);
    ::setenv("PATH", "", 1);
    ::unsetenv("DEVKITGP2X");
    for (ToolchainTarget target : {ToolchainTarget::PC, ToolchainTarget::GP2X}) {
        const Figure figure = Time(target, runs);
        Print("nothing installed", target, figure);
        if (figure.found != 0) {
            std::fprintf(stderr, "toolchain search: found %zu with nothing installed\n", figure.found);
            return 1;
        }
    }
    return 0;
}
