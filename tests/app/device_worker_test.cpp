// The device worker on its own: the one wait the window's thread makes on
// it, for the HID library at start, has a limit.
#include "app/device_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/sim_instrument.h"
#include "window_seam.h"

namespace {

// A HID library that takes as long to prepare as the test says.
class SlowLibrary : public limer::SimTransport {
public:
    explicit SlowLibrary(std::atomic<bool>& ready) : ready_(ready) {}
    bool initialise() override
    {
        while (!ready_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

private:
    std::atomic<bool>& ready_;
};

TEST(DeviceWorkerStart, ALibraryThatDoesNotAnswerInTimeIsSaidAndLookedForLater)
{
    std::atomic<bool> ready{false};
    auto transport = std::make_unique<SlowLibrary>(ready);
    transport->add(std::make_shared<limer::SimInstrument>());
    DeviceWorker worker(std::move(transport));

    const auto lines = worker.loadHidLibrary(std::chrono::milliseconds(20));
    ready = true;  // before any assertion can leave: the worker's thread must be able to end
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Loading libhidapi-hidraw.so.0 takes longer than expected; the instrument is looked for once it is "
              "ready");

    bool found = false;
    worker.findDevice([&](const limer::DiscoveryResult& r) { found = r.found; });
    ASSERT_TRUE(seam::WaitUntil([&worker] { return worker.pendingJobs() == 0; }, 10000));
    EXPECT_TRUE(found);
}

TEST(DeviceWorkerStart, ALibraryThatAnswersGivesItsOwnLines)
{
    auto transport = std::make_unique<limer::SimTransport>();
    transport->setInitialiseFails(true);
    DeviceWorker worker(std::move(transport));
    const auto lines = worker.loadHidLibrary(std::chrono::milliseconds(10000));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Failed to load libhidapi-hidraw.so.0");
}

}  // namespace
