#pragma once

#include <string>

// What the logic of a dialog may do to its window, and what the window tells
// it. The logic never sees the toolkit; tests drive it through a fake view.

namespace dialog {

// Notification codes that come with a command.
inline constexpr int NOTIFY_CLICKED = 0;
inline constexpr int NOTIFY_SELECTION_DONE = 9;  // the user settled on a list entry

// The command the close box sends; a dialog that ignores it stays open.
inline constexpr int ID_CANCEL = 2;

inline constexpr int NO_SELECTION = -1;

class DialogView {
public:
    virtual ~DialogView() = default;

    virtual void move_by(int dx, int dy) = 0;

    // Lists. Filling a list from code sends no commands.
    virtual void clear_list(int control) = 0;
    virtual void add_list_text(int control, const std::string& text) = 0;
    // Selects the first entry equal to `text`; when none is equal the
    // selection stays as it was and the result is false.
    virtual bool select_list_text(int control, const std::string& text) = 0;
    virtual int list_selection(int control) = 0;  // NO_SELECTION when none
    virtual int list_count(int control) = 0;
    virtual std::string list_entry_text(int control, int index) = 0;  // "" outside the list

    virtual void set_checked(int control, bool checked) = 0;
    virtual bool is_checked(int control) = 0;

    // Queued: delivered to the handler after the current message is handled,
    // in the order posted.
    virtual void post_command(int control, int notification) = 0;
    // Queued like a posted command; acts as if the user had clicked the control.
    virtual void click(int control) = 0;

    virtual void end_dialog(int result) = 0;
};

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual void on_init(DialogView& view) = 0;
    virtual void on_command(DialogView& view, int control, int notification) = 0;
};

}  // namespace dialog
