/*
 * Shows a DialogTemplate as a GTK window of fixed-position widgets. It runs a main loop until the
 * DialogHandler calls end_dialog. GtkDialogView maps control ids to widgets, turns dialog units
 * into pixels and implements DialogView on those widgets. Signals from buttons, check boxes,
 * drop-downs and the close box reach deliver through ControlBinding records. deliver passes them
 * to the handler unless the change came from the dialog's own logic (quiet_) or the dialog has
 * ended. Posted commands and clicks are queued as idle sources, and the view removes any still
 * pending when it is destroyed.
 */
#include "backend/dialog/modal_dialog.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>

#include "backend/dialog/desktop.h"

namespace dialog {

namespace {

// Dialog units are font-relative; these are the sizes of one unit for an
// 8-point interface font on a 96 dpi screen, so a 258-pixel bitmap fills the
// 172 units its control spans.
constexpr double PIXELS_PER_UNIT_X = 1.5;
// 20 units high give lround(32.5) = 33 pixels, since lround rounds halves away from zero.
constexpr double PIXELS_PER_UNIT_Y = 1.625;

// For example, 7 units across give lround(10.5) = 11 pixels.
int to_pixels_x(int units) { return static_cast<int>(std::lround(units * PIXELS_PER_UNIT_X)); }
int to_pixels_y(int units) { return static_cast<int>(std::lround(units * PIXELS_PER_UNIT_Y)); }

// The theme's default paddings are made for touch-sized controls; a layout in
// dialog units needs controls as compact as the ones it was drawn for.
constexpr const char* COMPACT_STYLE =
    ".template-dialog { font-size: 8pt; }"
    ".template-dialog button { padding: 1px 6px; min-height: 0; }"
    ".template-dialog combobox button { padding: 1px 4px; min-height: 0; }"
    ".template-dialog check { min-width: 12px; min-height: 12px; }";

// Returns null for a missing or empty image, or for one whose buffer is not exactly width × height
// × 4 bytes. The caller owns the reference returned.
GdkPixbuf* make_pixbuf(const Image* image) {
    if (!image || image->width <= 0 || image->height <= 0) return nullptr;
    std::size_t row_bytes = static_cast<std::size_t>(image->width) * 4;
    if (image->rgba.size() != row_bytes * static_cast<std::size_t>(image->height)) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image->width, image->height);
    if (!pixbuf) return nullptr;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    // Rows are copied one by one because the pixbuf's rowstride may be wider than width × 4. For
    // example, a 3-pixel row is 12 bytes.
    for (int y = 0; y < image->height; ++y) {
        std::memcpy(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                    image->rgba.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    }
    return pixbuf;
}

class GtkDialogView;

// User data for a signal handler: which view it belongs to and which control id to report.
struct ControlBinding {
    GtkDialogView* view;
    int control;
};

// One queued command or click. `source` is the idle source's id, so the destructor can remove it
// before it fires.
struct PostedCommand {
    GtkDialogView* view;
    int control;
    int notification;
    bool click;
    guint source;
};

class GtkDialogView final : public DialogView {
public:
    explicit GtkDialogView(DialogHandler& handler) : handler_(handler) {}

    // Pending idle sources point into posted_ and at this view, so they must go before the view
    // does.
    ~GtkDialogView() override {
        for (PostedCommand& posted : posted_) g_source_remove(posted.source);
        if (window_) gtk_widget_destroy(window_);
    }

    bool build(const DialogTemplate& dialog_template);
    int run();

    // The move is relative to the last position set here, not to where the window manager put the
    // window.
    void move_by(int dx, int dy) override {
        x_ += dx;
        y_ += dy;
        gtk_window_move(GTK_WINDOW(window_), x_, y_);
    }

    void clear_list(int control) override {
        if (GtkComboBoxText* combo = combo_box(control)) {
            // Quiet keeps the "changed" signal that removal raises from reaching the handler.
            Quiet quiet(*this);
            gtk_combo_box_text_remove_all(combo);
        }
    }

    void add_list_text(int control, const std::string& text) override {
        if (GtkComboBoxText* combo = combo_box(control)) {
            Quiet quiet(*this);
            gtk_combo_box_text_append_text(combo, text.c_str());
        }
    }

    // Compares each entry in order, so the first match wins. A miss leaves the active entry
    // untouched.
    bool select_list_text(int control, const std::string& text) override {
        GtkComboBoxText* combo = combo_box(control);
        if (!combo) return false;
        int count = list_count(control);
        for (int i = 0; i < count; ++i) {
            if (list_entry_text(control, i) == text) {
                Quiet quiet(*this);
                gtk_combo_box_set_active(GTK_COMBO_BOX(combo), i);
                return true;
            }
        }
        return false;
    }

    int list_selection(int control) override {
        GtkComboBoxText* combo = combo_box(control);
        if (!combo) return NO_SELECTION;
        // GTK reports -1 when nothing is active.
        int active = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
        return active < 0 ? NO_SELECTION : active;
    }

    int list_count(int control) override {
        GtkComboBoxText* combo = combo_box(control);
        if (!combo) return 0;
        // The entries are the top-level rows of the combo box's model.
        return gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)),
                                              nullptr);
    }

    std::string list_entry_text(int control, int index) override {
        GtkComboBoxText* combo = combo_box(control);
        if (!combo || index < 0) return {};
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
        GtkTreeIter iter;
        if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) return {};
        gchar* text = nullptr;
        // The row's text is in the entry-text column. gtk_tree_model_get hands back a copy, which
        // is copied again and then freed.
        gtk_tree_model_get(model, &iter, gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(combo)),
                           &text, -1);
        std::string result = text ? text : "";
        g_free(text);
        return result;
    }

    void set_checked(int control, bool checked) override {
        GtkWidget* widget = find(control);
        // Check boxes are toggle buttons. Other widgets, and ids not in the map, are ignored.
        if (!widget || !GTK_IS_TOGGLE_BUTTON(widget)) return;
        Quiet quiet(*this);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), checked);
    }

    bool is_checked(int control) override {
        GtkWidget* widget = find(control);
        return widget && GTK_IS_TOGGLE_BUTTON(widget) &&
               gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    }

    void post_command(int control, int notification) override {
        post(control, notification, false);
    }
    void click(int control) override { post(control, NOTIFY_CLICKED, true); }

    // Only the first result counts. The main loop is quit only while it runs. An end during
    // on_init is seen by run, which then returns without showing the window.
    void end_dialog(int result) override {
        if (ended_) return;
        ended_ = true;
        result_ = result;
        if (running_) gtk_main_quit();
    }

    void deliver(int control, int notification) {
        // Once the dialog has ended, nothing more reaches its handler.
        if (quiet_ || ended_) return;
        handler_.on_command(*this, control, notification);
    }

    // The fields are copied first because removing the entry destroys *posted. The idle callback
    // returns G_SOURCE_REMOVE, so the source needs no removal here.
    void run_posted(PostedCommand* posted) {
        int control = posted->control;
        int notification = posted->notification;
        bool is_click = posted->click;
        posted_.remove_if([posted](const PostedCommand& p) { return &p == posted; });
        if (ended_) return;
        if (is_click) {
            // gtk_button_clicked emits "clicked". That reaches on_clicked and deliver as a user's
            // click would, and toggles a check box first.
            if (GtkWidget* widget = find(control); widget && GTK_IS_BUTTON(widget))
                gtk_button_clicked(GTK_BUTTON(widget));
            return;
        }
        deliver(control, notification);
    }

private:
    // Changes made by the dialog's own logic are not the user's and send nothing.
    struct Quiet {
        // Saves the earlier value and restores it in the destructor, so nested Quiet scopes keep
        // quiet_ set until the outermost one ends.
        explicit Quiet(GtkDialogView& view) : view_(view), was_(view.quiet_) { view.quiet_ = true; }
        ~Quiet() { view_.quiet_ = was_; }
        GtkDialogView& view_;
        bool was_;
    };

    // Controls with a negative id are never stored, so they, and unknown ids, give null.
    GtkWidget* find(int control) {
        auto it = controls_.find(control);
        return it == controls_.end() ? nullptr : it->second;
    }

    GtkComboBoxText* combo_box(int control) {
        GtkWidget* widget = find(control);
        return widget && GTK_IS_COMBO_BOX_TEXT(widget) ? GTK_COMBO_BOX_TEXT(widget) : nullptr;
    }

    // std::list keeps the entry's address stable while more are posted. The id is stored after
    // adding, which is before the main loop can run the source.
    void post(int control, int notification, bool is_click) {
        posted_.push_back({this, control, notification, is_click, 0});
        PostedCommand* posted = &posted_.back();
        posted->source = g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* p = static_cast<PostedCommand*>(data);
                p->view->run_posted(p);
                return G_SOURCE_REMOVE;
            },
            posted, nullptr);
    }

    // Each connected signal gets its own binding. The list owns them for the life of the view.
    ControlBinding* bind(int control) {
        bindings_.push_back({this, control});
        return &bindings_.back();
    }

    GtkWidget* make_control(const ControlTemplate& control);

    DialogHandler& handler_;
    GtkWidget* window_ = nullptr;
    std::map<int, GtkWidget*> controls_;
    std::list<ControlBinding> bindings_;  // stable addresses for the signal handlers
    std::list<PostedCommand> posted_;
    int x_ = 0;
    int y_ = 0;
    bool quiet_ = false;
    // True only while gtk_main runs, so end_dialog knows whether there is a loop to quit.
    bool running_ = false;
    bool ended_ = false;
    // Stays -1 unless end_dialog sets it.
    int result_ = -1;
};

void on_clicked(GtkButton*, gpointer data) {
    auto* binding = static_cast<ControlBinding*>(data);
    binding->view->deliver(binding->control, NOTIFY_CLICKED);
}

void on_changed(GtkComboBox*, gpointer data) {
    auto* binding = static_cast<ControlBinding*>(data);
    binding->view->deliver(binding->control, NOTIFY_SELECTION_DONE);
}

// The close box arrives as a click on ID_CANCEL. Returning TRUE stops GTK from destroying the
// window itself.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* binding = static_cast<ControlBinding*>(data);
    binding->view->deliver(ID_CANCEL, NOTIFY_CLICKED);
    return TRUE;  // the dialog decides whether it closes
}

// Only buttons and group boxes take the template's height. Labels, drop-downs and check boxes keep
// their natural height, and bitmaps keep the image's size.
GtkWidget* GtkDialogView::make_control(const ControlTemplate& control) {
    int width = to_pixels_x(control.width);
    int height = to_pixels_y(control.height);
    GtkWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::DEFAULT_BUTTON:
        case ControlKind::BUTTON:
            widget = gtk_button_new_with_label(control.text.c_str());
            gtk_widget_set_size_request(widget, width, height);
            g_signal_connect(widget, "clicked", G_CALLBACK(on_clicked), bind(control.id));
            if (control.kind == ControlKind::DEFAULT_BUTTON) {
                // A widget must be allowed to be the default before the window can make it the
                // default, which Enter then activates.
                gtk_widget_set_can_default(widget, TRUE);
                gtk_window_set_default(GTK_WINDOW(window_), widget);
            }
            break;
        case ControlKind::GROUP_BOX:
            widget = gtk_frame_new(control.text.c_str());
            gtk_widget_set_size_request(widget, width, height);
            break;
        case ControlKind::LABEL:
            widget = gtk_label_new(control.text.c_str());
            gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
            gtk_widget_set_size_request(widget, width, -1);
            break;
        case ControlKind::DROP_DOWN:
            // The template's height is that of the open list; the closed box
            // keeps its natural height.
            widget = gtk_combo_box_text_new();
            gtk_widget_set_size_request(widget, width, -1);
            g_signal_connect(widget, "changed", G_CALLBACK(on_changed), bind(control.id));
            break;
        case ControlKind::CHECK_BOX:
            widget = gtk_check_button_new_with_label(control.text.c_str());
            gtk_widget_set_size_request(widget, width, -1);
            g_signal_connect(widget, "clicked", G_CALLBACK(on_clicked), bind(control.id));
            break;
        case ControlKind::BITMAP: {
            GdkPixbuf* pixbuf = make_pixbuf(control.image);
            // An unusable image gives an empty image widget. The widget holds its own reference to
            // the pixbuf, so ours is dropped.
            widget = pixbuf ? gtk_image_new_from_pixbuf(pixbuf) : gtk_image_new();
            if (pixbuf) g_object_unref(pixbuf);
            break;
        }
    }
    return widget;
}

bool GtkDialogView::build(const DialogTemplate& dialog_template) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window_) return false;
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, dialog_template.title.c_str());
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "template-dialog");
    if (GdkPixbuf* icon = make_pixbuf(dialog_template.icon)) {
        gtk_window_set_icon(window, icon);
        g_object_unref(icon);
    }
    // The close box reports through a binding of its own, with ID_CANCEL as the control.
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), bind(ID_CANCEL));

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, COMPACT_STYLE, -1, nullptr);
    // The provider applies to every widget on this screen under the "template-dialog" class. The
    // screen keeps a reference, so ours is released.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_),
                                              GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    int width = to_pixels_x(dialog_template.width);
    int height = to_pixels_y(dialog_template.height);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, width, height);
    gtk_container_add(GTK_CONTAINER(window_), fixed);

    for (const ControlTemplate& control : dialog_template.controls) {
        GtkWidget* widget = make_control(control);
        gtk_fixed_put(GTK_FIXED(fixed), widget, to_pixels_x(control.x), to_pixels_y(control.y));
        // Only non-negative ids are reachable through the view. When two controls share an id, the
        // later one wins.
        if (control.id >= 0) controls_[control.id] = widget;
    }

    // Centred on the primary screen, before the dialog's logic may move it.
    GdkRectangle area{0, 0, width, height};
    GdkDisplay* display = gtk_widget_get_display(window_);
    // Uses the primary monitor, or the first one when none is primary. With neither, `area` keeps
    // its start value and the window is placed at 0,0. For example, a 1920-wide work area and a
    // 387-pixel dialog give x = 766.
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(display)
                                  ? gdk_display_get_primary_monitor(display)
                                  : gdk_display_get_monitor(display, 0))
        gdk_monitor_get_workarea(monitor, &area);
    x_ = area.x + (area.width - width) / 2;
    y_ = area.y + (area.height - height) / 2;
    gtk_window_move(window, x_, y_);
    return true;
}

int GtkDialogView::run() {
    // on_init runs before the window is shown, so lists are filled and checks set up front, and
    // the dialog may end without ever appearing.
    handler_.on_init(*this);
    if (ended_) return result_;
    gtk_widget_show_all(window_);
    running_ = true;
    gtk_main();
    running_ = false;
    // Hidden only. The destructor destroys the window.
    gtk_widget_hide(window_);
    return result_;
}

}  // namespace

// The view lives on this stack frame. Its destructor drops pending commands and the window once
// the result is taken.
int run_modal_dialog(const DialogTemplate& dialog_template, DialogHandler& handler) {
    if (!display_open()) return -1;
    GtkDialogView view(handler);
    if (!view.build(dialog_template)) return -1;
    return view.run();
}

}  // namespace dialog
