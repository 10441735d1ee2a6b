// Closing the window while an exchange sequence runs on the device worker:
// the window stays until it has ended (the instrument is never left between
// opening and closing a write), then closes; the erase's busy time after its
// exchange is not waited for.
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <functional>

#include "app_fixture.h"

namespace {

class WindowClose : public AppFixture {
protected:
    void SetUp() override
    {
        startWindow();
        limer::SimInstrument::Options o;
        o.latency = std::chrono::milliseconds(5);  // a Wi-Fi save takes some 400 ms
        instrument_ = std::make_shared<limer::SimInstrument>(o);
        transport_->add(instrument_, "sim:0");
        tick();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    std::shared_ptr<limer::SimInstrument> instrument_;
};

TEST_F(WindowClose, WaitsForTheExchangeSequenceThenCloses)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the Wi-Fi save",
         [&] {
             tabs()->setCurrentWidget(sheet(2));
             control<QPushButton>("ButtonWiFiWriteAll")->click();
         }},
        {"the erase",
         [&] {
             control<QPushButton>("ButtonLogMemErase")->click();
             busyTick();  // its exchange goes to the device worker; two ticks of busy time follow
         }},
    };
    for (const auto& [what, start] : cases) {
        SCOPED_TRACE(what);
        if (!window_) {
            SetUp();
        }
        start();
        ASSERT_FALSE(operations().idle());
        window_->close();
        EXPECT_TRUE(window_->isVisible());  // still there while the exchange runs
        EXPECT_TRUE(seam::WaitUntil([&] { return !window_->isVisible(); }, 10000));
        EXPECT_TRUE(operations().idle());
        EXPECT_FALSE(instrument_->writeSequenceOpen());
        window_.reset();
    }
}

}  // namespace
