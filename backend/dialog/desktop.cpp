/*
 * Holds the GTK display connection behind one file-wide flag set by open_display, and offers the
 * desktop services used besides dialogs. Each function checks that flag. Without a display,
 * messages go to standard error, snapshots fail, and addresses open through GIO's default handler
 * instead of a window.
 */
#include "backend/dialog/desktop.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace dialog {

namespace {
bool g_display_open = false;
}

bool open_display() {
    // A failed gtk_init_check leaves the flag false, so a later call tries again.
    if (!g_display_open) g_display_open = gtk_init_check(nullptr, nullptr);
    return g_display_open;
}

bool display_open() { return g_display_open; }

void show_message(const std::string& text, const std::string& caption) {
    if (!g_display_open) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    // The text goes through "%s" so percent signs in it show as they are. gtk_dialog_run returns
    // when OK is pressed or the box is closed.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Handles the box's removal now rather than whenever the caller next runs the event loop.
    drain_events();
}

void drain_events() {
    if (!g_display_open) return;
    while (gtk_events_pending()) gtk_main_iteration();
}

bool open_uri(const std::string& address) {
    GError* error = nullptr;
    // Without a display, GIO's launcher needs no window.
    gboolean opened =
        g_display_open ? gtk_show_uri_on_window(nullptr, address.c_str(), GDK_CURRENT_TIME, &error)
                       : g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error);
    if (!opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", address.c_str(),
                     error ? error->message : "no handler");
    }
    // Either call may fill `error`, even on success, so it is freed here once.
    if (error) g_error_free(error);
    return opened;
}

bool save_screen_snapshot(const std::string& png_path) {
    if (!g_display_open) return false;
    // Let the windows that were just shown be mapped and drawn first.
    gdk_display_sync(gdk_display_get_default());
    drain_events();
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                   gdk_window_get_height(root));
    // gdk_pixbuf_get_from_window gives null when the window cannot be read.
    if (!pixbuf) return false;
    GError* error = nullptr;
    gboolean saved = gdk_pixbuf_save(pixbuf, png_path.c_str(), "png", &error, nullptr);
    if (error) {
        std::fprintf(stderr, "cannot save %s: %s\n", png_path.c_str(), error->message);
        g_error_free(error);
    }
    g_object_unref(pixbuf);
    return saved;
}

}  // namespace dialog
