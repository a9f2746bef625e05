// The compiler's messages in the log panel, through the real interpreter in a
// stand-in terminal that opens no window, with fake compilers:
//  - latency: the time from the compiler writing a stamped line to that line
//    in the log panel, against a floor measured in the same run: the same
//    stamped line from the same kind of shell read through a plain pipe by
//    this event loop (QProcess), which is as direct as a line can come;
//  - memory: the program's peak resident size while a build writes 100 MB
//    of message lines, and then 100 MB of random bytes, against its size
//    before; and the longest the window's event loop went without a turn.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "bench/QuietOffscreen.h"
#include "platform/qt/Application.h"
#include "settings/EditorOptionsDialog.h"
#include "tests/support/MemoryRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int Stamps = 40;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double PeakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void WriteProgram(const fs::path& file, const std::string& text)
{
    std::ofstream(file) << "#!/bin/sh\n" << text;
    fs::permissions(file, fs::perms::owner_all);
}

// The milliseconds between a line's stamp and now, for lines "... stamp NS".
void Collect(const QString& line, std::vector<double>& latencies)
{
    const qsizetype at = line.indexOf(QLatin1String("stamp "));
    if (at >= 0)
        latencies.push_back(static_cast<double>(NowNs() - line.mid(at + 6).trimmed().toLongLong()) / 1e6);
}

const char* const StampLoop = "i=0\n"
                              "while [ $i -lt 40 ]; do\n"
                              "  printf 'a.cpp:1:1: warning: stamp %s\\n' \"$(date +%s%N)\" >&2\n"
                              "  sleep 0.05\n"
                              "  i=$((i + 1))\n"
                              "done\n";

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> FloorLatencies(const fs::path& folder)
{
    WriteProgram(folder / "floor.sh", StampLoop);
    std::vector<double> latencies;
    QProcess process;
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        pending += process.readAllStandardError();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            Collect(QString::fromUtf8(pending.left(end)), latencies);
            pending.remove(0, end + 1);
        }
    });
    process.start(QString::fromStdString((folder / "floor.sh").string()), {});
    process.waitForStarted();
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return latencies;
}

// Presses Compile with the fake compiler `text` and runs the event loop
// until the console has ended; the longest gap between turns, in ms.
double Build(const fs::path& folder, const std::string& text)
{
    WriteProgram(folder / "bin" / "g++", text);
    fs::remove(folder / "console.done");
    kw::Form1->SpeedButton8->click();
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    double longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    tick.start();
    while (!fs::exists(folder / "console.done") && clock.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The last lines of the channel.
    while (clock.elapsed() < 600000 && !kw::Form1->findChildren<QObject*>(QStringLiteral("CompilerMessages")).isEmpty())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kw::bench::QuietOffscreenPlatform();
    char pattern[] = "/tmp/kw-messages-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    fs::create_directory(folder / "bin");
    WriteProgram(folder / "x-terminal-emulator", "while [ \"$#\" -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
                                                 "shift\n"
                                                 "\"$@\" < /dev/null > /dev/null 2>&1\n"
                                                 ": > '" + (folder / "console.done").string() + "'\n");
    qputenv("PATH", QByteArray(folder.c_str()) + ":" + qgetenv("PATH"));
    fs::current_path(folder);

    kw::TApplication application(argc, argv);
    kw::Application->Initialize();
    kw::Application->SetTitle("Kestrelwork for GP2X");
    kw::MemoryRegistry registry;
    kw::ScopedOverride<kw::RegistryBackend> useRegistry(registry);
    kw::Application->CreateForm(kw::Form1);
    kw::Application->CreateForm(kw::Form4);
    kw::Form1->Show();
    kw::Form3->CheckBox2->setChecked(true);
    kw::ToolchainSettings.PCCompiler = (folder / "bin").string();

    QTimer cancel;
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    cancel.start();

    std::vector<double> toLog;
    QObject::connect(kw::Form1->Memo1->document(), &QTextDocument::blockCountChanged, [&](int) {
        // Lines come in batches; each stamped one is timed when it is in.
        for (QTextBlock block = kw::Form1->Memo1->document()->lastBlock(); block.isValid(); block = block.previous()) {
            if (block.userState() == 1)
                break;
            block.setUserState(1);
            Collect(block.text(), toLog);
        }
    });
    Build(folder, StampLoop);
    const std::vector<double> floor = FloorLatencies(folder);
    const double beforeFlood = PeakMiB();
    const double textStall = Build(folder, "yes 'a.cpp:1:1: warning: a line of a very long build, again and again' "
                                           "| head -c 100000000 >&2\nexit 1\n");
    const double afterText = PeakMiB();
    const double binaryStall = Build(folder, "head -c 100000000 /dev/urandom >&2\nexit 1\n");
    const double afterBinary = PeakMiB();
    fs::current_path("/");
    fs::remove_all(folder);

    if (toLog.size() != static_cast<std::size_t>(Stamps) || floor.size() != static_cast<std::size_t>(Stamps)) {
        std::printf("messages: %zu of %d lines reached the log panel, %zu the floor's reader: no figure\n", toLog.size(),
                    Stamps, floor.size());
        return 1;
    }
    const double floorMedian = std::max(Median(floor), 0.001);
    std::printf("messages: compiler line to log panel, median %.2f ms (floor, a plain pipe to this event loop: %.2f ms; "
                "ratio %.1f)\n",
                Median(toLog), floorMedian, Median(toLog) / floorMedian);
    std::printf("messages: peak memory during 100 MB of message lines %.1f MiB, during 100 MB of random bytes %.1f MiB "
                "(before: %.1f MiB; ratios %.2f and %.2f)\n",
                afterText, afterBinary, beforeFlood, afterText / beforeFlood, afterBinary / beforeFlood);
    std::printf("messages: longest wait of the window's event loop during the floods %.0f ms and %.0f ms\n", textStall,
                binaryStall);
    return 0;
}
