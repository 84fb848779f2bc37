// The report object's devices. Printing goes through Qt's CUPS support; the paper
// tray travels as the CUPS option InputSlot, which Qt's CUPS engine accepts through
// its cups-options property (the key Qt's CUPS engine reserves for that list).
#include "RapportKomponent.h"

#include "FilEnheter.h"
#include "QtMiljoe.h"
#include "core/Exceptions.h"
#include "core/Text.h"
#include "engine/Pipeline.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <spdlog/spdlog.h>

#include <algorithm>

namespace sirko {

namespace {
// Qt's CUPS print engine takes extra job options as a string list of name, value pairs.
constexpr auto kCupsValgNoekkel = QPrintEngine::PrintEnginePropertyKey(0xfe00);
} // namespace

// SikreQtApplikasjon makes sure an application exists before QPrinterInfo is asked, using
// offscreen when none exists yet. Installed names keep Qt's spelling.
std::vector<std::string> SkriverNavnListe() {
    SikreQtApplikasjon();
    std::vector<std::string> liste;
    if (!QPrinterInfo::defaultPrinterName().isEmpty()) liste.emplace_back(kStandardSkriver);
    for (const QString& navn : QPrinterInfo::availablePrinterNames())
        liste.push_back(navn.toStdString());
    liste.emplace_back(kEnhetSkjerm);
    return liste;
}

// Compares without regard to letter case and returns the installed spelling. "Default" is checked
// first, so it always means the system default and is refused when none is set.
std::optional<std::string> InstallertSkriver(const std::string& navn) {
    if (navn.empty()) return std::nullopt;
    SikreQtApplikasjon();
    if (SameText(navn, kStandardSkriver))
        return QPrinterInfo::defaultPrinterName().isEmpty()
                   ? std::nullopt
                   : std::optional<std::string>(kStandardSkriver);
    for (const QString& q : QPrinterInfo::availablePrinterNames())
        if (SameText(q.toStdString(), navn)) return q.toStdString();
    if (SameText(navn, kEnhetSkjerm)) return std::string(kEnhetSkjerm);
    return std::nullopt;
}

TRapportKomponent::TRapportKomponent(TKomponentEier* eier, std::string navn)
    : eier_(eier), navn_(std::move(navn)) {}

TRapportKomponent::~TRapportKomponent() = default;

// LesRapportMal returns nullopt for an empty or foreign blob and throws for a damaged one of ours.
// On nullopt any previously loaded layout is dropped, so the default takes over.
void TRapportKomponent::LastMal(const std::string& blob) {
    std::optional<TRapportMal> mal = LesRapportMal(blob);
    if (!mal && !blob.empty())
        spdlog::info("Rapport {}: rapportmalen er ikke i vårt format; standardoppsettet brukes",
                     navn_);
    egenMal_ = std::move(mal);
}

void TRapportKomponent::SettBeskrivelse(const TRapportBeskrivelse& beskrivelse) {
    beskrivelse_ = beskrivelse;
}

// Takes the first available layout in this order: the loaded one, then one built from the
// description, then one built from the owner's active pipelines.
TRapportMal TRapportKomponent::Mal() const {
    if (egenMal_) return *egenMal_;
    if (beskrivelse_) return StandardMal(*beskrivelse_);
    // Nothing described: show every pipeline of the owner that is not the header or
    // the day list, with all its fields.
    TRapportBeskrivelse alt;
    TRapportMal standard;
    if (eier_ != nullptr)
        for (TDataPipeline* p : eier_->Pipelines()) {
            // The header and day-list pipelines are recognised by the default names in a fresh
            // TRapportMal.
            if (SameText(p->Navn(), standard.HodePipeline) ||
                SameText(p->Navn(), standard.DagPipeline) || p->Data() == nullptr ||
                !p->Data()->Active())
                continue;
            TSeksjonBeskrivelse s;
            s.Pipeline = p->Navn();
            s.Tittel = p->Navn();
            for (const TFieldDef& f : p->Data()->FieldDefs())
                s.Kolonner.push_back(
                    {f.Name, f.Name,
                     f.DataType == TFieldType::ftString ? std::clamp(f.Size, 6, 30) : 12, -1,
                     false});
            alt.Seksjoner.push_back(std::move(s));
        }
    return StandardMal(alt);
}

void TRapportKomponent::SetPrinterName(const std::string& navn) {
    // A name InstallertSkriver does not know leaves printerName_ as it was.
    if (auto installert = InstallertSkriver(navn)) printerName_ = *installert;
}

TRapportInnhold TRapportKomponent::Innhold() const {
    // Rebuilt from the datasets on every call and stamped with the current time.
    return ByggRapportInnhold(Mal(), eier_, Now());
}

std::shared_ptr<const TRapportDokument> TRapportKomponent::Render() {
    SikreQtApplikasjon();
    return std::make_shared<const TRapportDokument>(SideInndel(Innhold()));
}

// Device names are matched without regard to case. PDF prints the paginated pages, while RTF and
// Excel write the unpaginated content. The three file devices refuse a blank file name before
// anything is rendered.
void TRapportKomponent::Print() {
    SikreQtApplikasjon();
    auto krevFil = [this] {
        if (Trim(OutputFileName).empty())
            throw Exception("Ingen utfil er angitt for enheten " + DeviceType);
    };
    if (SameText(DeviceType, kEnhetPdf)) {
        krevFil();
        SkrivPdf(*Render(), OutputFileName);
    } else if (SameText(DeviceType, kEnhetRtf)) {
        krevFil();
        SkrivRtf(Innhold(), OutputFileName);
    } else if (SameText(DeviceType, kEnhetExcel)) {
        krevFil();
        OutputFileName = SkrivExcel(Innhold(), OutputFileName);
    } else if (SameText(DeviceType, kEnhetSkriver)) {
        SkrivTilSkriver(*Render());
    } else if (SameText(DeviceType, kEnhetSkjerm)) {
        // The pages are rendered even when no VedSkjermvisning handler is set.
        auto dok = Render();
        if (VedSkjermvisning) VedSkjermvisning(dok);
    } else {
        throw Exception("Ukjent enhetstype: " + DeviceType);
    }
}

void TRapportKomponent::SkrivTilSkriver(const TRapportDokument& dok) {
    // "Default" resolves to the system default printer at print time, not when it was chosen.
    QString skriver = SameText(printerName_, kStandardSkriver)
                          ? QPrinterInfo::defaultPrinterName()
                          : QString::fromStdString(printerName_);
    if (skriver.isEmpty()) throw Exception("Ingen skriver er installert på denne maskinen");
    if (SameText(printerName_, kEnhetSkjerm))
        throw Exception("Screen printer does not support printing.");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(skriver);
    // A printer Qt does not accept shows up as a different printerName after the call; this is
    // refused instead of printing elsewhere.
    if (printer.printerName() != skriver)
        throw Exception("Skriveren " + skriver.toStdString() + " kan ikke brukes");
    printer.setDocName(dok.Tittel.isEmpty() ? QString::fromStdString(navn_) : dok.Tittel);
    // Full page with zero margins makes the painter's area the whole A4 sheet in the document's
    // orientation; TegnSide draws inside it.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      dok.Liggende ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    printer.setCopyCount(std::max(1, Copies));
    // The tray option is set only when a specific tray is named.
    if (!BinName.empty() && !SameText(BinName, kStandardSkriver))
        printer.printEngine()->setProperty(
            kCupsValgNoekkel,
            QStringList{QStringLiteral("InputSlot"), QString::fromStdString(BinName)});
    // The dialog appears only with a visible screen, so unattended runs print directly. Cancelling
    // returns without printing and without an exception.
    if (ShowPrintDialog && HarSynligSkjerm()) {
        QPrintDialog dialog(&printer);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, AllowPrintToFile);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    QPainter p;
    if (!p.begin(&printer))
        throw Exception("Kan ikke starte utskrift på skriveren " + skriver.toStdString());
    // Device pixels at HighResolution. A new page starts before every page but the first.
    const QRect side(0, 0, printer.width(), printer.height());
    for (int i = 0; i < static_cast<int>(dok.Sider.size()); ++i) {
        if (i > 0) printer.newPage();
        TegnSide(p, dok, i, side);
    }
    if (!p.end()) throw Exception("Utskriften på skriveren " + skriver.toStdString() + " feilet");
}

} // namespace sirko
