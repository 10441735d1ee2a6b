// limerctl: configures ЛИМЕР data loggers from the command line and from
// profiles, one instrument or many in a row, with the window's page logic.
// Here the command line is parsed and its command run; the commands are in
// the table of command.h.
#include "cli/command_line.h"
#include "cli/link_settings.h"
#include "cli/output.h"
#include "cli/platform.h"
#include "cli/session.h"

int main(int argc, char* argv[])
{
    namespace cli = limer::cli;
    // Before any other thread: the signals are taken by one of their own.
    cli::WatchStopSignals();
    cli::UseUtf8Console();
    cli::Invocation invocation = cli::ParseCommandLine(cli::CommandLineArguments(argc, argv));
    if (!invocation.command)
        return invocation.status;
    cli::Output out(invocation.global.json);
    cli::Session session(std::move(invocation.global), cli::ReadLinkSettings(), out, cli::StopRequested(),
                         invocation.app);
    return invocation.command->run(session);
}
