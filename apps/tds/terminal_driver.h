#pragma once
// The stand-in host has no screen: windows cannot open, and the component's
// messages are written to standard error and answered with their default
// button, as a person pressing Enter would; standard output holds the results
// alone. While a run writes its progress into the host's label,
// each new caption is shown on one line that the next caption overwrites, and
// only when the output is a terminal (a file or a pipe gets the result alone).
#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/tds/command.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"

namespace tds::cli {

// The driver the stand-in host's commands install.
class TerminalDriver : public ui::UserInterface {
  public:
    void runModal(ui::Form& form) override {
        throw ui::ScriptError("the stand-in host has no screen: window " + form.Name() +
                              " cannot be shown");
    }
    ui::MsgBoxResult msgBox(const std::string& prompt, int style,
                            const std::string& title) override {
        report("[message: " + title + "] " + prompt);
        return ui::defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string&) override {
        report("[input: " + title + "] " + prompt + " (no answer)");
        return std::nullopt;
    }
    std::optional<std::string> openFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> choosePrinter() override { return std::nullopt; }
    void doEvents() override {
        if (!progress_ || !terminal_) return;
        const std::string caption = progress_->Caption();
        if (caption == shown_) return;
        shown_ = caption;
        std::cout << "\r" << caption.substr(0, 78) << "\x1b[K" << std::flush;
    }
    void setMousePointer(int) override {}
    // Its messages are written, not shown: what would be a window of its
    // own (a mail run's report) is written as a message too.
    bool showsWindows() const override { return false; }

    // Shows the captions of `label` from now on.
    void followProgress(std::shared_ptr<ui::Label> label) {
        progress_ = std::move(label);
        terminal_ = isatty(STDOUT_FILENO) == 1;
    }
    // Clears the progress line, so the next output starts on a clean line.
    void endProgressLine() {
        if (!shown_.empty() && terminal_) std::cout << "\r\x1b[K" << std::flush;
        shown_.clear();
    }
    // How many messages the component has shown.
    long messages() const { return messages_; }

  private:
    // Each line of a message on a line of its own, after the prefix.
    void report(const std::string& text) {
        endProgressLine();
        ++messages_;
        size_t from = 0;
        for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            std::cerr << kPrefix << text.substr(from, end - from) << '\n';
        std::cerr << kPrefix << text.substr(from) << std::endl;
    }

    std::shared_ptr<ui::Label> progress_;
    bool terminal_ = false;
    std::string shown_;
    long messages_ = 0;
};

}  // namespace tds::cli
