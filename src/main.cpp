// Tarvo: picks the GTK backend, builds the application and runs its loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/tarvo.h"
#include "ui/gtk/gtk_backend.h"

int main(int argc, char** argv) {
    ui::gtk::GtkBackend backend(argc, argv);
    StartArgs args;
    for (int i = 1; i < argc; ++i) args.Words.emplace_back(argv[i]);
    Tarvo app(backend, std::move(args));
    if (!app.Create()) return app.ExitCode();
    const int rc = app.Run();
    app.Shutdown();
    return rc;
}
