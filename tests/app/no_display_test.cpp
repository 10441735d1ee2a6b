// Started where there is no graphical display (a terminal over SSH, a
// service): the program says so in one line and leaves with status 2,
// unless it is asked for a platform that needs no display, or only for its
// help or version.
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/command_line.h"

namespace {

// Path of the built program, taken from the build's LIMER_CONFIG_BINARY macro; the first test
// passes it as the argument list's first entry and the last test starts it.
const QString kProgram = QStringLiteral(LIMER_CONFIG_BINARY);

// Builds the environment from an empty one, not from the system's, so MissingDisplay sees only the
// listed variables. Each entry splits at its first '=': "QT_QPA_PLATFORM=vnc:size=800x600" gives
// the name QT_QPA_PLATFORM and the value "vnc:size=800x600", and "DISPLAY=" sets DISPLAY to an
// empty value.
QProcessEnvironment Environment(const QStringList& vars)
{
    QProcessEnvironment env;
    for (const QString& v : vars)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    return env;
}

// The table expects an empty DISPLAY to count as no display, a -platform option to outweigh
// QT_QPA_PLATFORM, and options after "--" to be ignored.
TEST(MissingDisplay, IsJudgedFromTheDisplaysAndThePlatformAskedFor)
{
    struct Case {
        // The program's name is put in front at the call, since MissingDisplay takes the whole
        // argument list.
        QStringList args;  // after the program's name
        QStringList env;
        // True when MissingDisplay is expected to return a non-empty reason.
        bool missing;
    };
    // clang-format off
    const Case cases[] = {
        {{}, {}, true},
        {{}, {"DISPLAY=:3"}, false},
        {{}, {"WAYLAND_DISPLAY=wayland-0"}, false},
        {{}, {"DISPLAY="}, true},
        {{}, {"QT_QPA_PLATFORM=offscreen"}, false},
        {{}, {"QT_QPA_PLATFORM=minimal"}, false},
        {{}, {"QT_QPA_PLATFORM=xcb"}, true},
        {{}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:3"}, false},
        {{}, {"QT_QPA_PLATFORM=wayland-egl", "DISPLAY=:3"}, true},
        {{}, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:3"}, false},
        {{}, {"QT_QPA_PLATFORM=vnc:size=800x600"}, false},
        {{"-platform", "offscreen"}, {}, false},
        {{"--platform", "offscreen", "--simulate"}, {}, false},
        {{"-platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, true},
        {{"-display", ":3"}, {}, false},
        {{"--", "-platform", "offscreen"}, {}, true},
        {{"--simulate"}, {"WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=xcb"}, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(u' ') + QStringLiteral(" with ") + c.env.join(u' ')).toStdString());
        const QString why = MissingDisplay(QStringList{kProgram} + c.args, Environment(c.env));
        // An empty reason means a display was found; the reason is printed when the expectation
        // fails.
        EXPECT_EQ(!why.isEmpty(), c.missing) << why.toStdString();
    }
}

// Qt's own options are Qt's: the program's parser leaves them alone.
TEST(MissingDisplay, QtsOwnOptionsAreLeftToQt)
{
    // accepted: ParseCommandLine returns no error; simulate is checked only for accepted lines.
    struct Case {
        QStringList args;
        bool accepted;
        bool simulate;
    };
    // clang-format off
    const Case cases[] = {
        {{"-platform", "offscreen", "--simulate"}, true, true},
        {{"--platform", "xcb", "-display", ":3"}, true, false},
        {{"-style", "fusion", "-reverse", "--simulate=18000002"}, true, true},
        {{"-style=fusion", "--qwindowtitle", "x"}, true, false},
        {{"-platform"}, false, false},  // no value: not Qt's either
        {{"--", "-platform", "offscreen"}, false, false},
        {{"-bogus"}, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        CommandLine line;
        // ParseCommandLine reports failure as a non-empty message and fills line only as far as
        // the tests read it.
        const QString error = ParseCommandLine(QStringList{kProgram} + c.args, line);
        EXPECT_EQ(error.isEmpty(), c.accepted) << error.toStdString();
        if (c.accepted) {
            EXPECT_EQ(line.simulate, c.simulate);
        }
    }
}

// The built program itself, from a terminal with no display at all.
TEST(MissingDisplay, TheProgramSaysItInOneLineAndLeavesWithStatusTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Starts from the real environment but removes the three display variables, so the child finds
    // no display whatever machine runs the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Both XDG directories point into the temporary directory, which is deleted when dir goes out
    // of scope.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

    // Refused: status 2 and one line on stderr. Answers: status 0 with the program's name on
    // stdout. Runs: still running until terminated.
    enum class Ends { Refused, Answers, Runs };
    struct Case {
        QStringList args;
        QStringList env;
        Ends ends;
    };
    // A non-empty log is the sign that a running case has got its window going.
    const QString log = dir.filePath(QStringLiteral("events.log"));
    const Case cases[] = {
        {{}, {}, Ends::Refused},
        {{QStringLiteral("--simulate")}, {}, Ends::Refused},
        {{QStringLiteral("--help")}, {}, Ends::Answers},
        {{QStringLiteral("--version")}, {}, Ends::Answers},
        {{QStringLiteral("--simulate"), QStringLiteral("--event-log"), log}, {"QT_QPA_PLATFORM=offscreen"}, Ends::Runs},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--simulate"),
          QStringLiteral("--event-log"), log},
         {},
         Ends::Runs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(u' ') + QStringLiteral(" with ") + c.env.join(u' ')).toStdString());
        // Removed first so a log left by an earlier case cannot pass this one.
        QFile::remove(log);
        QProcessEnvironment caseEnv = env;
        for (const QString& v : c.env)
            caseEnv.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        QProcess p;
        p.setProcessEnvironment(caseEnv);
        p.start(kProgram, c.args);
        ASSERT_TRUE(p.waitForStarted());
        // Polls up to 200 times at 50 ms, about 10 s, for the log to get content.
        if (c.ends == Ends::Runs) {
            QFile file(log);
            for (int i = 0; i < 200 && file.size() == 0; ++i)
                QTest::qWait(50);
            EXPECT_GT(file.size(), 0) << "the window runs and finds its instrument";
            EXPECT_EQ(p.state(), QProcess::Running);
            // The running program must end normally with status 0 when asked to terminate.
            p.terminate();
            EXPECT_TRUE(p.waitForFinished(10000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0);
            // Skips the checks for programs that end by themselves.
            continue;
        }
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (c.ends == Ends::Answers) {
            EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("limer-config"))) << out.toStdString();
        } else {
            EXPECT_EQ(p.exitCode(), 2);
            // Exactly one newline: the refusal is a single line.
            EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("display"))) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("limerctl"))) << err.toStdString();
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        }
    }
}

}  // namespace
