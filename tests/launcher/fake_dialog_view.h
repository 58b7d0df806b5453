/*
 * Stands in for a dialog window, keeping list entries, selections and check states in maps keyed
 * by control id. open() calls the handler's on_init, and each user action calls on_command. After
 * every handler call, pump() handles commands the handler posted, first in first out, until the
 * queue is empty or the dialog has ended. click() queues a user click, which toggles a known check
 * box when it is pumped.
 */
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "backend/dialog/dialog_view.h"

// A dialog window in memory: lists, check boxes and a queue of posted
// commands, with the list behaviour of the real view (filling sends nothing,
// select-by-text leaves the selection alone when no entry matches).
class FakeDialogView final : public dialog::DialogView {
public:
    explicit FakeDialogView(dialog::DialogHandler& handler) : handler_(handler) {}

    // Opens the dialog and handles everything it posts to itself.
    void open() {
        handler_.on_init(*this);
        pump();
    }

    // What a user does; each is followed by whatever it posts.
    void user_selects(int control, int index) {
        // The selection changes before the notification goes out, so the handler reads the new
        // index.
        selection_[control] = index;
        send(control, dialog::NOTIFY_SELECTION_DONE);
    }
    void user_clicks(int control) {
        // Only boxes already known through set_checked are toggled; for any other control, only
        // the click is sent.
        if (checked_.count(control)) checked_[control] = !checked_[control];
        send(control, dialog::NOTIFY_CLICKED);
    }
    void user_closes_window() { send(dialog::ID_CANCEL, dialog::NOTIFY_CLICKED); }

    bool ended() const { return ended_; }
    int result() const { return result_; }
    int moved_x() const { return moved_x_; }
    int moved_y() const { return moved_y_; }
    // Uses operator[], so asking about an unknown control creates an empty list for it.
    const std::vector<std::string>& entries(int control) { return lists_[control]; }
    std::string shown_text(int control) {
        int at = list_selection(control);
        return at == dialog::NO_SELECTION ? std::string() : lists_[control][at];
    }

    // dialog::DialogView
    void move_by(int dx, int dy) override {
        moved_x_ += dx;
        moved_y_ += dy;
    }
    void clear_list(int control) override {
        lists_[control].clear();
        // Clearing a list also drops its selection.
        selection_[control] = dialog::NO_SELECTION;
    }
    void add_list_text(int control, const std::string& text) override {
        lists_[control].push_back(text);
    }
    // When no entry matches, the previous selection stays and false is returned.
    bool select_list_text(int control, const std::string& text) override {
        auto& list = lists_[control];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == text) {
                selection_[control] = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    int list_selection(int control) override {
        auto it = selection_.find(control);
        // An unknown control gives NO_SELECTION without adding an entry.
        return it == selection_.end() ? dialog::NO_SELECTION : it->second;
    }
    int list_count(int control) override { return static_cast<int>(lists_[control].size()); }
    std::string list_entry_text(int control, int index) override {
        auto& list = lists_[control];
        return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
    }
    void set_checked(int control, bool checked) override { checked_[control] = checked; }
    // Asking about an unknown box records it as unchecked.
    bool is_checked(int control) override { return checked_[control]; }
    void post_command(int control, int notification) override {
        posted_.push_back({control, notification, false});
    }
    void click(int control) override { posted_.push_back({control, dialog::NOTIFY_CLICKED, true}); }
    void end_dialog(int result) override {
        // Only the first result is kept; later calls change nothing.
        if (ended_) return;
        ended_ = true;
        result_ = result;
    }

private:
    struct Posted {
        int control;
        int notification;
        bool click;
    };

    void send(int control, int notification) {
        // Once the dialog has ended, user actions no longer reach the handler.
        if (ended_) return;
        handler_.on_command(*this, control, notification);
        pump();
    }

    void pump() {
        // Commands posted while one is being handled join the back of the queue and are handled in
        // this same loop. Ending the dialog stops the loop and leaves the rest queued.
        while (!posted_.empty() && !ended_) {
            Posted p = posted_.front();
            posted_.pop_front();
            if (p.click) {
                // user_clicks goes through send, which pumps again, so that inner pump empties the
                // queue before this loop resumes.
                user_clicks(p.control);
            } else {
                handler_.on_command(*this, p.control, p.notification);
            }
        }
    }

    dialog::DialogHandler& handler_;
    std::map<int, std::vector<std::string>> lists_;
    std::map<int, int> selection_;
    std::map<int, bool> checked_;
    std::deque<Posted> posted_;
    bool ended_ = false;
    // Stays -1 until end_dialog is called.
    int result_ = -1;
    int moved_x_ = 0;
    int moved_y_ = 0;
};
