// limer-config: the configurator of ЛИМЕР USB data loggers.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "device/hidapi_transport.h"
#include "device/sim_instrument.h"

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// An exception that reaches the event loop is shown like any other error
// box and the program goes on.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(nullptr, applicationName(), QString::fromUtf8(e.what()));
        } catch (...) {
            QMessageBox::critical(nullptr, applicationName(), QString());
        }
        return false;
    }
};

std::unique_ptr<limer::HidTransport> MakeTransport(const CommandLine& line)
{
    if (!line.simulate)
        return std::make_unique<limer::HidapiTransport>();
    limer::SimInstrument::Options options;
    options.serial = line.simulateSerial.toStdU32String();
    options.latency = std::chrono::milliseconds(1);
    auto transport = std::make_unique<limer::SimTransport>();
    transport->add(std::make_shared<limer::SimInstrument>(options));
    return transport;
}

#if defined(Q_OS_UNIX)
// SIGTERM and SIGINT close the window as its close button would, so the hot
// key is released and the device closed.
int signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

void CloseOnSignals(QWidget* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
        window->close();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

void SetApplicationNames()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QCoreApplication::setApplicationVersion(QStringLiteral(LIMER_VERSION));
}

// A command line the program cannot work with: one line, status 2.
int Refuse(const QString& message)
{
    std::fprintf(stderr, "limer-config: %s\n", qUtf8Printable(message));
    return kCommandLineErrorStatus;
}

// --help and --version answer on the terminal and need no display.
bool AsksOnlyForText(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all" || a == "--version" || a == "-v")
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (AsksOnlyForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        SetApplicationNames();
        QCommandLineParser parser;
        AddCommandLineOptions(parser);
        parser.process(app);  // prints and exits
        return 0;
    }

    // The command line and the files it names are judged before anything
    // needs a display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CommandLine line;
    if (const QString error = ParseCommandLine(args, line); !error.isEmpty())
        return Refuse(error);
    if (const QString error = CheckRequestedFiles(line); !error.isEmpty())
        return Refuse(error);
    if (const QString error = MissingDisplay(args, QProcessEnvironment::systemEnvironment()); !error.isEmpty())
        return Refuse(error);

    try {
        Application app(argc, argv);
        SetApplicationNames();
        // The product's own icon on the window and task bar; the desktop
        // entry of the same name gives it where the desktop asks for that.
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/limer-config.png")));
        QGuiApplication::setDesktopFileName(QStringLiteral("limer-config"));

        // Two copies on the USB devices would interleave their reports on one
        // instrument; a simulated instrument is each copy's own.
        SingleInstance instance(SingleInstanceDirectory());
        if (!line.simulate && !instance.claim())
            return 0;

        WindowOptions options;
        options.transport = MakeTransport(line);
        options.eventLogPath = line.eventLogPath;
        options.reportTracePath = line.reportTracePath;
        MainWindow window(std::move(options));
        QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
            window.showNormal();
            window.raise();
            window.activateWindow();
        });
#if defined(Q_OS_UNIX)
        CloseOnSignals(&window);
#endif
        window.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("limer-config"), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QStringLiteral("limer-config"), QString());
    }
    return 0;
}
