// The application context: where the running program lives (`ExePath`, the folder that
// holds the ini files, definitions and data), the optional SirkoConfig.INI next to it,
// and the message boxes. The batch program has no window, so messages go to standard
// error until the report window installs its own dialog through `DialogHandler`.
// One instance exists per process, created on first use and kept until exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sirko {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button sets are bit masks of these values.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbClose = 1u << 7,
};
using TMsgDlgButtons = unsigned;

// The answer of a dialog: which button closed it.
enum class TModalResult {
    mrNone,
    mrOk,
    mrCancel,
    mrAbort,
    mrRetry,
    mrIgnore,
    mrYes,
    mrNo,
    mrClose
};

class TSirkoApplication {
public:
    using TDialogHandler = std::function<TModalResult(const std::string& text, TMsgDlgType kind,
                                                      TMsgDlgButtons buttons)>;

    // Reads /proc/self/exe and SIRKO_PROGRAMDIR, and decides ConfigIniFile once.
    TSirkoApplication();

    std::string ExeName;
    // Window handle for dialogs to be children of; 0 in the batch program.
    std::uintptr_t ParentWindow = 0;
    // Always ends in "/".
    std::string ExePath;
    // ExePath + "SirkoConfig.INI" when that file existed at start, otherwise empty.
    std::string ConfigIniFile;

    // Raises when ExePath is not an existing folder: a mistyped SIRKO_PROGRAMDIR must
    // not get a fresh empty store made for it. Nothing is created.
    void KrevProgramMappe() const;

    // A plain message with one OK button.
    void ShowInfo(const std::string& text);
    TModalResult ShowDialog(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons);

    // Replaces how dialogs are shown; an empty handler restores standard error.
    void SetDialogHandler(TDialogHandler handler);

private:
    TDialogHandler dialogHandler_;
};

// The answer standard error gives for a button set: nobody is there to agree, so a
// declining button (Cancel, No, Abort, Close) wins, otherwise the first button offered.
TModalResult UnattendedAnswer(TMsgDlgButtons buttons);

// The process-wide application context, created on first use.
TSirkoApplication& SirkoApplication();

} // namespace sirko
