// The runner that asks candidates their questions: what it keeps of an
// answer, and how it ends a program that writes too much, hangs, or is
// stopped. The programs are small shell scripts.

#include "platform/qt/TimedProgramRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using kw::ProgramAnswer;
using kw::TimedProgramRunner;

// Lets QTest::addColumn and QFETCH carry the ending as a column of test data.
Q_DECLARE_METATYPE(ProgramAnswer::Ending)

class TimedProgramRunnerTest : public QObject {
    Q_OBJECT

private slots:
    // A temporary folder that could not be made fails the whole run at once.
    void initTestCase() { QVERIFY(folder_.isValid()); }
    void endsAsTheProgramDoes_data();
    void endsAsTheProgramDoes();
    void stopEndsTheProgramAndEveryLaterOne();

private:
    // A script that runs `body`, made runnable.
    QString Script(const QString& name, const QByteArray& body)
    {
        // Writes a shebang line, the body and a line end; an empty name back means the file could
        // not be opened or written, which the callers check with QVERIFY.
        const QString file = folder_.filePath(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write("#!/bin/sh\n" + body + "\n") < 0)
            return {};
        out.close();
        // Owner-only read, write and run, enough for the runner to start the script directly.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return file;
    }

    QTemporaryDir folder_;
};

void TimedProgramRunnerTest::endsAsTheProgramDoes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ProgramAnswer::Ending>("ending");
    QTest::addColumn<int>("exitCode");  // -1: none to compare
    QTest::addColumn<qsizetype>("kept");  // bytes of output kept
    // The runner's output limit as decimal text, for head -c.
    const QByteArray limit = QByteArray::number(static_cast<qulonglong>(kw::ProbeOutputLimitBytes));
    // echo writes "arm-linux" and a line feed: 10 bytes kept.
    QTest::newRow("one line") << QByteArray("echo arm-linux") << ProgramAnswer::Ending::Answered << 0 << qsizetype{10};
    QTest::newRow("just the limit") << "head -c " + limit + " /dev/zero" << ProgramAnswer::Ending::Answered << 0
                                    << static_cast<qsizetype>(kw::ProbeOutputLimitBytes);
    // One byte more than the limit, from echo's line feed, is expected to give TooLong and keep
    // nothing, even though the program itself exits with 0.
    QTest::newRow("a byte past the limit, then ends")
        << "head -c " + limit + " /dev/zero; echo" << ProgramAnswer::Ending::TooLong << 0 << qsizetype{0};
    QTest::newRow("without end") << QByteArray("exec /usr/bin/yes") << ProgramAnswer::Ending::TooLong << 0
                                 << qsizetype{0};
    // "no" and a line feed are 3 bytes, kept together with exit status 3.
    QTest::newRow("fails") << QByteArray("echo no; exit 3") << ProgramAnswer::Ending::Failed << 3 << qsizetype{3};
    // The shell kills itself, so there is no exit code to compare; -1 skips the check.
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << ProgramAnswer::Ending::Crashed << -1 << qsizetype{0};
    QTest::newRow("hangs, writing nothing") << QByteArray("exec sleep 60") << ProgramAnswer::Ending::TimedOut << 0
                                            << qsizetype{0};
}

void TimedProgramRunnerTest::endsAsTheProgramDoes()
{
    QFETCH(QByteArray, body);
    QFETCH(ProgramAnswer::Ending, ending);
    QFETCH(int, exitCode);
    QFETCH(qsizetype, kept);
    // Each row gets a script of its own, named after its tag with blanks made dashes, e.g.
    // "one-line".
    const QString program = Script(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'), body);
    QVERIFY(!program.isEmpty());
    TimedProgramRunner runner;
    QElapsedTimer clock;
    clock.start();
    // Run blocks until the program ends or the runner ends it.
    const ProgramAnswer answer = runner.Run(program.toStdString(), {});
    QCOMPARE(answer.ending, ending);
    if (exitCode >= 0)
        QCOMPARE(answer.exitCode, exitCode);
    QCOMPARE(static_cast<qsizetype>(answer.output.size()), kept);
    // Only a program that hangs is waited for until the time limit.
    if (ending != ProgramAnswer::Ending::TimedOut)
        QVERIFY(clock.elapsed() < kw::ProbeTimeLimitMilliseconds);
    // A run that ends on its own terms, a timeout included, leaves the runner not stopped.
    QVERIFY(!runner.Stopped());
}

void TimedProgramRunnerTest::stopEndsTheProgramAndEveryLaterOne()
{
    const QString hangs = Script(QStringLiteral("hangs"), "exec sleep 60");
    const QString noted = folder_.filePath(QStringLiteral("started"));
    const QString notes = Script(QStringLiteral("notes"), "echo x > '" + QFile::encodeName(noted) + "'");
    TimedProgramRunner runner;
    // Stop comes from the event loop 200 ms in, while Run is still blocked on the sleeping
    // program, so the timer can fire only if Run keeps events flowing.
    QTimer::singleShot(200, [&runner] { runner.Stop(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runner.Run(hangs.toStdString(), {}).ending, ProgramAnswer::Ending::Stopped);
    // Well before the script's 60-second sleep.
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(runner.Stopped());
    // Once stopped, a later Run is expected to answer Stopped without starting its program, so the
    // note file never appears.
    QCOMPARE(runner.Run(notes.toStdString(), {}).ending, ProgramAnswer::Ending::Stopped);
    QVERIFY(!QFile::exists(noted));
}

// Runs the cases under a core application, without a GUI.
QTEST_GUILESS_MAIN(TimedProgramRunnerTest)

#include "TimedProgramRunnerTest.moc"
