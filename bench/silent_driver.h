// The user interface of a benchmark: no person watches it, so a message takes
// its default answer (and is written to standard error when asked), a dialog
// is cancelled, and a window that would wait for a person ends the run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/user_interface.h"

namespace tds::bench {

class SilentDriver : public ui::UserInterface {
  public:
    explicit SilentDriver(bool showMessages = false) : showMessages_(showMessages) {}
    void runModal(ui::Form&) override { std::abort(); }
    ui::MsgBoxResult msgBox(const std::string& prompt, int style, const std::string&) override {
        if (showMessages_) std::fprintf(stderr, "message: %s\n", prompt.c_str());
        return ui::defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> openFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> choosePrinter() override { return std::nullopt; }
    void doEvents() override {}
    void setMousePointer(int) override {}

  private:
    bool showMessages_;
};

}  // namespace tds::bench
