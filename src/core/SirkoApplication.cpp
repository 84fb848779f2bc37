// The application context. The program folder can be moved away from the executable
// with SIRKO_PROGRAMDIR so that tests and installations can run one binary against
// several program folders.
#include "SirkoApplication.h"

#include "Exceptions.h"
#include "Felles.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

namespace sirko {

namespace {

// /proc/self/exe is a link to the running executable. If it cannot be read, the name is empty, and
// the constructor then takes ExePath from the parent of an empty path.
std::string ReadExeName() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// Used when no dialog handler is installed. It prints the text and returns at once with the answer
// UnattendedAnswer picks. The dialog kind is ignored.
TModalResult ShowOnStandardError(const std::string& text, TMsgDlgType, TMsgDlgButtons buttons) {
    std::cerr << text << std::endl;
    return UnattendedAnswer(buttons);
}

} // namespace

TModalResult UnattendedAnswer(TMsgDlgButtons buttons) {
    // The declining buttons are checked first: mbYes|mbNo gives mrNo and mbOK|mbCancel gives
    // mrCancel. Without a declining button, the first match in kInOrder wins, so mbOK|mbRetry
    // gives mrOk. An empty set gives mrNone.
    static constexpr std::pair<TMsgDlgBtn, TModalResult> kDeclining[] = {
        {mbCancel, TModalResult::mrCancel},
        {mbNo, TModalResult::mrNo},
        {mbAbort, TModalResult::mrAbort},
        {mbClose, TModalResult::mrClose}};
    static constexpr std::pair<TMsgDlgBtn, TModalResult> kInOrder[] = {
        {mbYes, TModalResult::mrYes},       {mbNo, TModalResult::mrNo},
        {mbOK, TModalResult::mrOk},         {mbCancel, TModalResult::mrCancel},
        {mbAbort, TModalResult::mrAbort},   {mbRetry, TModalResult::mrRetry},
        {mbIgnore, TModalResult::mrIgnore}, {mbClose, TModalResult::mrClose}};
    for (const auto& [button, result] : kDeclining)
        if (buttons & button) return result;
    for (const auto& [button, result] : kInOrder)
        if (buttons & button) return result;
    return TModalResult::mrNone;
}

TSirkoApplication::TSirkoApplication() : ExeName(ReadExeName()) {
    const char* programDir = std::getenv("SIRKO_PROGRAMDIR");
    // An empty SIRKO_PROGRAMDIR counts as unset, and the executable's folder is used instead.
    if (programDir && *programDir)
        ExePath = IncludeBackslash(programDir);
    else
        ExePath = IncludeBackslash(std::filesystem::path(ExeName).parent_path().string());
    std::error_code ec;
    // The error_code form keeps exists from throwing, so a folder that cannot be read counts as
    // having no config file. The check is made only once, here.
    if (!ExePath.empty() && std::filesystem::exists(ExePath + "SirkoConfig.INI", ec))
        ConfigIniFile = ExePath + "SirkoConfig.INI";
}

void TSirkoApplication::KrevProgramMappe() const {
    std::error_code ec;
    // Both a missing path and an error while checking it raise the exception.
    if (!std::filesystem::is_directory(ExePath, ec))
        throw Exception("Programmappen " + ExePath + " finnes ikke (SIRKO_PROGRAMDIR)");
}

void TSirkoApplication::ShowInfo(const std::string& text) {
    ShowDialog(text, TMsgDlgType::mtInformation, mbOK);
}

TModalResult TSirkoApplication::ShowDialog(const std::string& text, TMsgDlgType kind,
                                           TMsgDlgButtons buttons) {
    // An installed handler replaces standard error completely and gives the answer itself.
    if (dialogHandler_) return dialogHandler_(text, kind, buttons);
    return ShowOnStandardError(text, kind, buttons);
}

void TSirkoApplication::SetDialogHandler(TDialogHandler handler) {
    dialogHandler_ = std::move(handler);
}

TSirkoApplication& SirkoApplication() {
    static TSirkoApplication instance;
    return instance;
}

} // namespace sirko
