// GTK 2 itself, without the deprecation warnings its headers raise against
// today's GLib (they are about GTK's own declarations, not our code).
#pragma once

#ifndef GLIB_DISABLE_DEPRECATION_WARNINGS
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#endif
#include <gtk/gtk.h>
