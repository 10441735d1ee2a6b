// limerctl list: every instrument present, whether it can be opened, and
// which program works on it.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/session.h"
#include "cli/text.h"
#include "device/series.h"

namespace limer::cli {

namespace {

// Four hexadecimal digits on each side of a colon, the vendor ID first; a product ID of 0x1 gives
// a second half of "0001".
std::string ProductText(std::uint16_t productId)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04x:%04x", kVendorId, productId);
    return buffer;
}

class ListCommand : public Command {
public:
    // list takes no options of its own.
    void declare(CLI::App&) override {}

    int run(Session& session) override
    {
        if (const int status = session.connect())
            return session.finish(status);
        Output& out = session.out();
        const auto list = ListInstruments(session.transport());
        // An enumeration that fails ends with kExitNoInstrument, unlike an empty list, which is
        // reported below.
        if (!list) {
            out.message(kEnumerationFailedMessage);
            return session.finish(kExitNoInstrument);
        }
        // rows refers into the document, so each push_back below lands in the JSON output.
        auto& rows = out.doc()["instruments"] = nlohmann::json::array();
        bool anyOpen = false;
        std::string text;
        for (const auto& e : *list) {
            // Opening sends nothing: another program's work is not disturbed.
            OpenFailure failure;
            // Only whether the open succeeds is used; a failure fills failure, whose reason goes
            // into both the row and the text line.
            const bool opens = session.transport().open(e.path, &failure) != nullptr;
            anyOpen = anyOpen || opens;
            const std::string serial = SerialText(e.serialNumber);
            nlohmann::json row = {{"path", e.path},
                                  {"product", ProductText(e.productId)},
                                  {"serial", serial},
                                  {"series", e.series},
                                  {"access", opens}};
            text += e.path + "  " + ProductText(e.productId) + "  " + serial + "  " + std::to_string(e.series);
            if (!opens) {
                row["error"] = OpenFailureReason(failure);
                text += "  " + OpenFailureReason(failure);
            }
            // An empty holder name is shown as "another program" in the text but kept empty in the
            // JSON.
            if (session.locksInstruments())
                if (const auto holder = InstrumentLock::Holder(e.path)) {
                    row["busy"] = *holder;
                    text += "  busy: " + (holder->empty() ? std::string("another program") : *holder);
                }
            rows.push_back(row);
            text += '\n';
        }
        // An empty list still prints the empty text and ends with kExitNoInstrument, since anyOpen
        // stays false.
        if (list->empty())
            out.message(kAbsentMessage);
        if (!out.json() && !out.print(text))
            return session.finish(kExitFailed);
        // A single instrument that opens is enough for kExitDone.
        return session.finish(anyOpen ? kExitDone : kExitNoInstrument);
    }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace limer::cli
