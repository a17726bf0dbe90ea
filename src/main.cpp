// Tarvo: picks the GTK backend, builds the application and runs its loop.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/tarvo.h"
#include "entry/log_entry_queue.h"
#include "simulate/k3sim_radio.h"
#include "ui/gtk/gtk_backend.h"

namespace {

constexpr const char* kUsage =
    "Usage: tarvo [--simulate] [--queue-key=KEY] [NAME]\n"
    "\n"
    "  NAME             use NAME.conf and NAME.shortcuts instead of tarvo.conf\n"
    "  --simulate       use a simulated K3 on a pseudo-terminal as the radio for this run\n"
    "  --queue-key=KEY  take log entries from the message queue KEY (decimal or 0x hex)\n"
    "                   instead of 1238, e.g. for a second Tarvo on this computer\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n";

constexpr std::string_view kQueueKeyOption = "--queue-key=";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so they need no display.
    StartArgs args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarvo %s\n", TARVO_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const std::string_view word = argv[i];
        if (!word.starts_with(kQueueKeyOption)) continue;
        const auto key = logbook::ParseQueueKey(word.substr(kQueueKeyOption.size()));
        if (!key) {
            std::fprintf(stderr,
                         "tarvo: %s: the key is a number from 1 to 2147483647 (decimal or 0x "
                         "hexadecimal)\n",
                         argv[i]);
            return 2;
        }
        args.LogEntryQueueKey = *key;
    }
    // The toolkit takes its own options (--display ...) out of argv.
    ui::gtk::GtkBackend backend(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (!std::string_view(argv[i]).starts_with(kQueueKeyOption))
            args.Words.emplace_back(argv[i]);
    args.MakeSimulator = simulate::MakeDemoRadio;
    Tarvo app(backend, std::move(args));
    if (!app.Create()) return app.ExitCode();
    const int rc = app.Run();
    app.Shutdown();
    return rc;
}
