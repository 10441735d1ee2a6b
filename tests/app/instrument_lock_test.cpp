// The window holds the instrument's lock while it has the instrument open,
// leaves alone one that another program holds, and says in its event log
// which program that is.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "device/instrument_lock.h"

namespace {

// A simulated instrument at a path other programs would see, as a real one.
struct SharedTransport : limer::SimTransport {
    bool sharedWithOtherPrograms() const override { return true; }
};

class WindowInstrumentLock : public AppFixture {
protected:
    void SetUp() override
    {
        node_ = std::filesystem::temp_directory_path()
                / ("limer-window-lock-" + std::to_string(QCoreApplication::applicationPid()));
        std::ofstream(node_) << "";
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        std::filesystem::remove(node_);
    }
    void startOverSharedTransport()
    {
        auto transport = std::make_unique<SharedTransport>();
        transport_ = transport.get();
        plug(U"18000001", node_.string());
        WindowOptions options;
        options.transport = std::move(transport);
        options.errorReporter = [this](const QString& message) { errors_ << message; };
        window_ = std::make_unique<MainWindow>(std::move(options));
        new seam::HeldTimers(*window_);
    }
    std::filesystem::path node_;
};

TEST_F(WindowInstrumentLock, InstrumentAnotherProgramHoldsIsSaidAndTakenOnceFree)
{
    auto other = limer::InstrumentLock::Take(node_.string());
    ASSERT_TRUE(other);
    startOverSharedTransport();
    tick();
    tick();
    const QString busy = QString::fromStdString(
        limer::InstrumentBusyLine("app_tests (PID " + std::to_string(QCoreApplication::applicationPid()) + ")"));
    EXPECT_EQ(messages().count(busy), 1) << messages().join('\n').toStdString();
    EXPECT_FALSE(messages().contains(QStringLiteral("Обнаружен подключенный прибор ЛИМЕР 24-й серии")));
    EXPECT_EQ(transport_->openCount(), 0);

    other.reset();
    tick();
    EXPECT_EQ(messages().last(), QStringLiteral("Обнаружен подключенный прибор ЛИМЕР 24-й серии"));
    // Now the window holds it, for as long as it has the instrument open.
    EXPECT_FALSE(limer::InstrumentLock::Take(node_.string()));
    window_.reset();
    EXPECT_TRUE(limer::InstrumentLock::Take(node_.string()));
}

}  // namespace
