// The report object that the figures module owns (ppDagsRap): a layout, the named
// pipelines of its owner, a device type, an output file name, the print-dialog and
// print-to-file switches and the printer with its paper tray. Print() renders to the
// chosen device. Callers switch devices and settings around a print and restore them
// afterwards (the export dialog, report requests, the printer selection), so the
// object is a plain bag of settings with one operation that acts.
//
// Compute first, render second: the datasets are filled before Print(); the report
// only reads them, through the pipelines its owner holds.
#pragma once

#include "RapportInnhold.h"
#include "RapportMal.h"
#include "RapportSider.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sirko {

class TKomponentEier;

// Device type names as callers set them.
inline constexpr const char* kEnhetSkjerm = "Screen";
inline constexpr const char* kEnhetSkriver = "Printer";
inline constexpr const char* kEnhetPdf = "PDFFile";
inline constexpr const char* kEnhetRtf = "RTFFile";
inline constexpr const char* kEnhetExcel = "ExcelFile";
// The printer and tray names that mean "the system's default".
inline constexpr const char* kStandardSkriver = "Default";

class TRapportKomponent {
public:
    explicit TRapportKomponent(TKomponentEier* eier = nullptr, std::string navn = "ppDagsRap");
    ~TRapportKomponent();
    TRapportKomponent(const TRapportKomponent&) = delete;
    TRapportKomponent& operator=(const TRapportKomponent&) = delete;

    const std::string& Navn() const { return navn_; }
    TKomponentEier* Eier() const { return eier_; }

    // Layout. LastMal takes a RAPPORT blob: ours is used as stored; an empty or foreign
    // blob (or a newer version) leaves the report on the default layout built from the
    // description. ERapportMal for a damaged layout of ours.
    void LastMal(const std::string& blob);
    void SettBeskrivelse(const TRapportBeskrivelse& beskrivelse);
    bool HarEgenMal() const { return egenMal_.has_value(); }
    // The layout a print uses: the loaded one, else the default from the description,
    // else a default listing every pipeline of the owner with all its fields.
    TRapportMal Mal() const;

    std::string DeviceType = kEnhetSkjerm;
    std::string OutputFileName;
    bool ShowPrintDialog = true;
    bool AllowPrintToFile = false;

    // The printer as the report holds it: "Default", "Screen" or an installed printer. A name
    // the machine does not know is refused and the previous name kept, so a caller
    // can tell by reading it back.
    const std::string& PrinterName() const { return printerName_; }
    void SetPrinterName(const std::string& navn);
    std::string BinName = kStandardSkriver; // paper tray; "Default" = the printer's own
    int Copies = 1;

    // Renders on the current device. Raises Exception with the cause when a file
    // cannot be written or a printer cannot be opened; the Excel device may change
    // OutputFileName to the name it wrote (.xls -> .xlsx).
    void Print();

    // The pages as the current data gives them (the viewer's source).
    std::shared_ptr<const TRapportDokument> Render();
    TRapportInnhold Innhold() const;

    // Called by Print() on the screen device, with the freshly rendered pages.
    std::function<void(std::shared_ptr<const TRapportDokument>)> VedSkjermvisning;

private:
    void SkrivTilSkriver(const TRapportDokument& dok);

    TKomponentEier* eier_;
    std::string navn_;
    std::optional<TRapportMal> egenMal_;
    std::optional<TRapportBeskrivelse> beskrivelse_;
    std::string printerName_ = kStandardSkriver;
};

// The printers the report platform offers: "Default" when the system has a default
// printer, every installed printer, and "Screen" last.
std::vector<std::string> SkriverNavnListe();
// The installed name for `navn` (any letter case), "Default" for the default, "Screen"
// for the screen; nullopt when the machine has no such printer.
std::optional<std::string> InstallertSkriver(const std::string& navn);

} // namespace sirko
