// The program as started from a terminal or the menu: a command line it
// cannot work with, files it cannot keep, and a second copy on the USB
// devices. These start the built program itself.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/single_instance.h"

namespace {

// Runs the built program as a child process with a chosen environment and checks how it starts and
// stops. Command lines it cannot use must end with status 2 and one line on standard error. A file
// that cannot be opened must be reported with the system's own reason. The single-instance guard
// is tested twice: in this process through two SingleInstance objects on one runtime directory,
// and through real processes. There, a second copy on the devices leaves with status 0, while a
// simulated copy runs next to the first.
const QString kProgram = QStringLiteral(LIMER_CONFIG_BINARY);

// The environment of a terminal with no display at all.
QProcessEnvironment NoDisplay(const QString& runtimeDir)
{
    // Starts from this process's environment, so everything else the program needs is still
    // inherited.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these three removed, Qt has no display platform to pick, so the program sees a plain
    // terminal.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // The runtime directory is the test's own temporary one, so the program never meets the socket
    // of a copy running elsewhere.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return env;
}

// Outcome of one run: status stays -1 when the program hung or crashed, so neither can pass for
// any expected exit code.
struct Finished {
    int status = -1;
    QString err;
};

Finished RunToEnd(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kProgram, args);
    Finished r;
    // Twenty seconds at most; a hung program is killed and reaped before the QProcess is
    // destroyed, and the result keeps status -1 and an empty error text.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash gives -1 rather than Qt's exit code, so it can never read as a clean 0.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(ProgramStart, ACommandLineItCannotUseEndsWithOneLineAndStatusTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent directory does not exist, so opening this path for writing must fail.
    const QString missing = dir.filePath(QStringLiteral("no-such-dir/events.log"));
    struct Case {
        QStringList args;
        QString says;
    };
    // Each case pairs a command line with a piece of text the error line must contain, such as the
    // bad option, the path, or the word "hexadecimal" for a simulate value it rejects.
    const Case cases[] = {
        {{QStringLiteral("--bogus")}, QStringLiteral("bogus")},
        {{QStringLiteral("stray")}, QStringLiteral("stray")},
        {{QStringLiteral("--event-log"), missing}, missing},
        {{QStringLiteral("--report-trace"), missing}, missing},
        {{QStringLiteral("--simulate"), QStringLiteral("--event-log"), dir.path()}, dir.path()},  // a directory
        {{QStringLiteral("--simulate=XY000001")}, QStringLiteral("XY000001")},
        {{QStringLiteral("--simulate=1")}, QStringLiteral("hexadecimal")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Finished r = RunToEnd(c.args, NoDisplay(dir.path()));
        EXPECT_EQ(r.status, 2);
        // Exactly one newline in standard error means exactly one line of complaint, with no help
        // text or second message after it.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

TEST(ProgramStart, TheReasonForAFileThatCannotBeOpenedIsTheSystems)
{
    QTemporaryDir dir;
    const Finished r =
        RunToEnd({QStringLiteral("--event-log"), dir.filePath(QStringLiteral("none/x.log"))}, NoDisplay(dir.path()));
    EXPECT_EQ(r.status, 2);
    // The system's text for a missing directory, rather than a message of the program's own.
    EXPECT_TRUE(r.err.contains(QStringLiteral("No such file or directory"))) << r.err.toStdString();
}

TEST(SingleInstance, TheFirstCopyHoldsTheDevicesAndALaterOneCallsItToTheFront)
{
    QTemporaryDir dir;
    // Both objects are given the same directory, so they compete for the same place.
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim());
    // The spy is attached before the second claim, so the activation request cannot arrive
    // unobserved.
    QSignalSpy called(&first, &SingleInstance::activationRequested);

    SingleInstance second(dir.path());
    EXPECT_FALSE(second.claim());
    // The wait runs the event loop, which lets the first object accept the second one's call;
    // exactly one request must arrive.
    EXPECT_TRUE(called.wait(5000));
    EXPECT_EQ(called.count(), 1);
}

// Started twice on the USB devices: the second copy leaves at once with
// status 0, before any window; copies on a simulated instrument are free.
TEST(SingleInstance, ASecondProgramOnTheDevicesLeavesAndASimulatedOneRuns)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the first copy open its window with no display at all.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    // Settings go into the temporary directory too, so the run neither reads nor changes the
    // user's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(kProgram, {QStringLiteral("--event-log"), dir.filePath(QStringLiteral("first.log"))});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy's socket file in the runtime directory marks that it holds the devices;
    // polling waits up to 200 × 50 ms = 10 s for it.
    const QString socket = dir.filePath(QStringLiteral("limer-config.socket"));
    for (int i = 0; i < 200 && !QFile::exists(socket); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(QFile::exists(socket));

    const QString secondLog = dir.filePath(QStringLiteral("second.log"));
    const Finished second = RunToEnd({QStringLiteral("--event-log"), secondLog}, env);
    EXPECT_EQ(second.status, 0);
    // QFile::size gives 0 for a file that does not exist as well as for an empty one, so both
    // count as nothing logged.
    EXPECT_EQ(QFile(secondLog).size(), 0) << "the second copy logged nothing: it never looked for instruments";
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess simulated;
    simulated.setProcessEnvironment(env);
    const QString simulatedLog = dir.filePath(QStringLiteral("simulated.log"));
    simulated.start(kProgram, {QStringLiteral("--simulate"), QStringLiteral("--event-log"), simulatedLog});
    ASSERT_TRUE(simulated.waitForStarted());
    QFile log(simulatedLog);
    // Polls for up to 10 s until the simulated copy writes its first log line.
    for (int i = 0; i < 200 && log.size() == 0; ++i)
        QTest::qWait(50);
    EXPECT_GT(log.size(), 0) << "the simulated copy runs and finds its instrument";
    EXPECT_EQ(simulated.state(), QProcess::Running);

    // The simulated copy is stopped first, then the first copy; each gets 10 s to finish.
    for (QProcess* p : {&simulated, &first}) {
        p->terminate();
        EXPECT_TRUE(p->waitForFinished(10000));
    }
}

}  // namespace
