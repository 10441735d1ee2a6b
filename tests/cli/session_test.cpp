// The instrument a command works on: chosen by serial or path, and left
// alone while another program holds its lock, with one line saying who.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/session.h"
#include "device/instrument_lock.h"

namespace {

using namespace limer;

// Simulated instruments at paths other programs would see, as real ones.
struct SharedTransport : SimTransport {
    bool sharedWithOtherPrograms() const override { return true; }
};

std::shared_ptr<SimInstrument> Instrument(const char32_t* serial)
{
    SimInstrument::Options o;
    o.serial = serial;
    return std::make_shared<SimInstrument>(o);
}

TEST(Session, InstrumentAnotherProgramHoldsIsLeftAloneAndItsHolderNamed)
{
    namespace fs = std::filesystem;
    // An empty file stands in for the device node so the lock has a real path to take.
    const fs::path node = fs::temp_directory_path() / "limer-session-test-hidraw";
    std::ofstream(node) << "";
    auto transport = std::make_unique<SharedTransport>();
    auto instrument = Instrument(U"18000001");
    transport->add(instrument, node.string());
    // Raw pointer kept before ownership moves into the session, to read openCount later. It stays
    // valid while the session holds the transport.
    SharedTransport* seen = transport.get();

    const std::atomic<bool> stop{false};
    cli::Output out(true);
    cli::Session session({}, {}, out, stop, nullptr);
    ASSERT_EQ(session.connect(std::move(transport)), cli::kExitDone);
    ASSERT_TRUE(session.locksInstruments());
    {
        std::string holder;
        // The lock is taken in this same process, so the holder named is this test program. It is
        // released at the closing brace.
        auto other = InstrumentLock::Take(node.string(), &holder);
        ASSERT_TRUE(other);
        InstrumentEntry opened;
        EXPECT_EQ(session.openInstrument(&opened), cli::kExitNoInstrument);
        // rfind(prefix, 0) == 0 checks that the single message starts with the prefix; the PID
        // after it varies.
        ASSERT_EQ(out.doc()["messages"].size(), 1u);
        EXPECT_EQ(out.doc()["messages"][0].get<std::string>().rfind(
                      "Прибор ЛИМЕР подключен, но с ним уже работает другая программа: cli_tests (PID ", 0),
                  0u)
            << out.doc()["messages"][0];
        // The held instrument is never opened.
        EXPECT_EQ(seen->openCount(), 0);
    }
    InstrumentEntry opened;
    // With the other lock released, the open succeeds and the session now holds the lock itself.
    EXPECT_EQ(session.openInstrument(&opened), cli::kExitDone);
    EXPECT_EQ(opened.path, node.string());
    // Held for as long as the command holds the instrument open.
    EXPECT_FALSE(InstrumentLock::Take(node.string()));
    fs::remove(node);
}

TEST(Session, ListSaysWhichProgramHoldsAnInstrument)
{
    namespace fs = std::filesystem;
    const fs::path held = fs::temp_directory_path() / "limer-session-test-held";
    const fs::path free = fs::temp_directory_path() / "limer-session-test-free";
    std::ofstream(held) << "";
    std::ofstream(free) << "";
    auto transport = std::make_unique<SharedTransport>();
    transport->add(Instrument(U"18000001"), held.string());
    transport->add(Instrument(U"18000002"), free.string());
    // Only the first path is held; the list is expected to mark that row with busy and leave the
    // key out of the other.
    auto other = InstrumentLock::Take(held.string());
    ASSERT_TRUE(other);

    const std::atomic<bool> stop{false};
    cli::Output out(true);
    cli::Session session({}, {}, out, stop, nullptr);
    ASSERT_EQ(session.connect(std::move(transport)), cli::kExitDone);
    EXPECT_EQ(cli::MakeListCommand()->run(session), cli::kExitDone);
    const auto& rows = out.doc()["instruments"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["busy"].get<std::string>().rfind("cli_tests (PID ", 0), 0u) << rows[0];
    EXPECT_FALSE(rows[1].contains("busy")) << rows[1];
    // Released before the files are removed.
    other.reset();
    fs::remove(held);
    fs::remove(free);
}

}  // namespace
