// Tarvo: picks the GTK backend, builds the application and runs its loop.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/tarvo.h"
#include "simulate/k3sim_radio.h"
#include "ui/gtk/gtk_backend.h"

namespace {

constexpr const char* kUsage =
    "Usage: tarvo [--simulate] [NAME]\n"
    "\n"
    "  NAME        use NAME.conf and NAME.shortcuts instead of tarvo.conf\n"
    "  --simulate  use a simulated K3 on a pseudo-terminal as the radio for this run\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarvo %s\n", TARVO_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    ui::gtk::GtkBackend backend(argc, argv);
    StartArgs args;
    for (int i = 1; i < argc; ++i) args.Words.emplace_back(argv[i]);
    args.MakeSimulator = simulate::MakeDemoRadio;
    Tarvo app(backend, std::move(args));
    if (!app.Create()) return app.ExitCode();
    const int rc = app.Run();
    app.Shutdown();
    return rc;
}
