// The export dialog. Its filter strings keep the "Name|*.ext|..." form the program's
// texts use and are turned into Qt name filters here. The save dialog is Qt's own
// (not the desktop's), which also runs on the offscreen platform.
#include "EksportDlgFrm.h"

#include "RapportKomponent.h"
#include "RapportViser.h"
#include "core/Exceptions.h"
#include "core/Text.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace sirko {

namespace {
// Label and pattern pairs, in the same order as the combo items EXCEL, PDF and RTF and as the
// arrays in btnFilnavnClick and EksporterRapport, since one combo index picks from all of them.
const QString kRapportFilter =
    QStringLiteral("EXCEL (.xls)|*.xls|PDF (.pdf)|*.pdf|RTF (.rtf)|*.rtf");
const QString kGridFilter = QStringLiteral("SYLK / EXCEL (.slk)|*.slk");

// Passes the pattern and the single value to Format, then reads the result back as UTF-8.
QString Arg(const char* moenster, const QString& verdi) {
    return QString::fromUtf8(Format(moenster, {verdi.toStdString()}));
}
} // namespace

// A function-local static shared by every dialog; while it holds no target, Vis shows a real
// message box.
TfrmEksportDlg::TMeldingsvisning& TfrmEksportDlg::Meldingsvisning() {
    static TMeldingsvisning visning;
    return visning;
}

// StartMappe records the working folder at construction, and the destructor makes it current
// again.
TfrmEksportDlg::TfrmEksportDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      StartMappe(QDir::currentPath()) {
    setObjectName(QStringLiteral("frmEksportDlg"));
    setWindowTitle(QStringLiteral("Eksport av data"));
    setModal(true);

    lblOverskrift = new QLabel(QStringLiteral("Eksport av data"), this);
    QFont overskrift(QStringLiteral("Arial"), 16);
    overskrift.setBold(true);
    lblOverskrift->setFont(overskrift);

    auto* lblType = new QLabel(QStringLiteral("Eksporttype"), this);
    cmbEksportTyper = new QComboBox(this);
    cmbEksportTyper->setObjectName(QStringLiteral("cmbEksportTyper"));
    auto* lblFil = new QLabel(QStringLiteral("Filnavn"), this);
    edtFilnavn = new QLineEdit(this);
    edtFilnavn->setObjectName(QStringLiteral("edtFilnavn"));
    edtFilnavn->setMinimumWidth(280);
    btnFilnavn = new QToolButton(this);
    btnFilnavn->setObjectName(QStringLiteral("btnFilnavn"));
    btnFilnavn->setText(QStringLiteral("..."));
    btnFilnavn->setToolTip(QStringLiteral("Åpner dialog for å angi fil"));
    btnEksporter = new QPushButton(QStringLiteral("Eksporter"), this);
    btnEksporter->setObjectName(QStringLiteral("btnEksporter"));
    btnEksporter->setToolTip(QStringLiteral("Eksporterer innhold i datagrid til angitt fil"));
    btnAvbryt = new QPushButton(QStringLiteral("Avbryt"), this);
    btnAvbryt->setObjectName(QStringLiteral("btnAvbryt"));

    auto* felt = new QGridLayout;
    felt->addWidget(lblType, 0, 0);
    felt->addWidget(cmbEksportTyper, 0, 1, 1, 2);
    felt->addWidget(lblFil, 1, 0);
    felt->addWidget(edtFilnavn, 1, 1);
    felt->addWidget(btnFilnavn, 1, 2);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch(1);
    knapper->addWidget(btnEksporter);
    knapper->addWidget(btnAvbryt);
    auto* alt = new QVBoxLayout(this);
    alt->addWidget(lblOverskrift);
    alt->addLayout(felt);
    alt->addLayout(knapper);
    // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnFilnavn, &QToolButton::clicked, this, &TfrmEksportDlg::btnFilnavnClick);
    // The dialog is accepted after every export attempt, whatever its outcome; the result has
    // already been reported through Vis.
    connect(btnEksporter, &QPushButton::clicked, this, [this] {
        btnEksporterClick();
        accept();
    });
    connect(btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmEksportDlg::~TfrmEksportDlg() {
    QDir::setCurrent(StartMappe);
}

// Mode 0 gives three types with the report filter and mode 1 gives one type with the grid filter.
// Any other value leaves the combo empty (index -1) and the filter empty, so btnEksporterClick
// exports nothing.
void TfrmEksportDlg::SettEksportModus(int modus) {
    eksportModus_ = modus;
    cmbEksportTyper->clear();
    filter_.clear();
    if (modus == 0) {
        cmbEksportTyper->addItems(
            {QStringLiteral("EXCEL"), QStringLiteral("PDF"), QStringLiteral("RTF")});
        filter_ = kRapportFilter;
    } else if (modus == 1) {
        cmbEksportTyper->addItem(QStringLiteral("SYLK / EXCEL"));
        filter_ = kGridFilter;
    }
    cmbEksportTyper->setCurrentIndex(cmbEksportTyper->count() > 0 ? 0 : -1);
}

// Pairs the '|' parts: "EXCEL (.xls)" and "*.xls" become "EXCEL (.xls) (*.xls)". An odd part left
// over at the end is dropped.
QStringList TfrmEksportDlg::Filtre() const {
    QStringList filtre;
    const QStringList deler = filter_.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < deler.size(); i += 2)
        filtre << deler[i] + QStringLiteral(" (") + deler[i + 1] + QLatin1Char(')');
    return filtre;
}

void TfrmEksportDlg::btnFilnavnClick() {
    static const char* const rapportEndelser[] = {"xls", "pdf", "rtf"};
    const int type = cmbEksportTyper->currentIndex();
    QString endelse;
    // In report mode with no type chosen the suffix stays empty, so no ending is added to the
    // name.
    if (eksportModus_ == 0 && type >= 0 && type < 3)
        endelse = QString::fromLatin1(rapportEndelser[type]);
    else if (eksportModus_ == 1)
        endelse = QStringLiteral("slk");

    QFileDialog dlgFilnavn(this, QStringLiteral("Lagre eksport fil"));
    dlgFilnavn.setObjectName(QStringLiteral("dlgFilnavn"));
    dlgFilnavn.setOption(QFileDialog::DontUseNativeDialog, true);
    dlgFilnavn.setAcceptMode(QFileDialog::AcceptSave);
    dlgFilnavn.setFileMode(QFileDialog::AnyFile);
    dlgFilnavn.setOption(QFileDialog::DontConfirmOverwrite, false);
    dlgFilnavn.setSizeGripEnabled(true);
    dlgFilnavn.setDefaultSuffix(endelse);
    const QStringList filtre = Filtre();
    dlgFilnavn.setNameFilters(filtre);
    // The filter at the type's index is preselected, so type 1 selects "PDF (.pdf) (*.pdf)"; in
    // grid mode index 0 is the only filter.
    if (type >= 0 && type < filtre.size()) dlgFilnavn.selectNameFilter(filtre[type]);
    // Cancelling leaves the file name field as it was.
    if (dlgFilnavn.exec() != QDialog::Accepted || dlgFilnavn.selectedFiles().isEmpty()) return;
    edtFilnavn->setText(dlgFilnavn.selectedFiles().first());
    btnEksporter->setFocus();
}

// With an empty name field the file dialog opens first; if it is cancelled the name stays empty
// and nothing is written.
void TfrmEksportDlg::btnEksporterClick() {
    if (edtFilnavn->text().isEmpty()) btnFilnavnClick();
    const QString filnavn = edtFilnavn->text();
    if (filnavn.isEmpty()) return;
    if (eksportModus_ == 0)
        EksporterRapport(filnavn);
    else if (eksportModus_ == 1)
        EksporterGrid(filnavn);
}

namespace {
// Sends the icon and text to the replaceable target when one is set, otherwise shows a modal box
// owned by eier.
void Vis(QWidget* eier, QMessageBox::Icon ikon, const QString& tekst) {
    if (TfrmEksportDlg::Meldingsvisning()) {
        TfrmEksportDlg::Meldingsvisning()(ikon, tekst);
        return;
    }
    QMessageBox boks(ikon, QStringLiteral("Eksport av data"), tekst, QMessageBox::Ok, eier);
    boks.exec();
}
} // namespace

// A missing viewer or report raises an error, which the handler below shows as an error box.
void TfrmEksportDlg::EksporterRapport(const QString& filnavn) {
    try {
        TRapportKomponent* rapport = Viewer != nullptr ? Viewer->Rapport() : nullptr;
        if (rapport == nullptr) throw Exception("Ingen rapport å eksportere");
        // The print dialog switch is saved so the export runs without it; the device follows the
        // combo index.
        const bool visDialog = rapport->ShowPrintDialog;
        rapport->AllowPrintToFile = true;
        rapport->ShowPrintDialog = false;
        static const char* const enheter[] = {kEnhetExcel, kEnhetPdf, kEnhetRtf};
        const int type = cmbEksportTyper->currentIndex();
        if (type >= 0 && type < 3) rapport->DeviceType = enheter[type];
        rapport->OutputFileName = filnavn.toStdString();
        // The switches come back also when the device fails.
        struct TTilbake {
            TRapportKomponent* r;
            bool vis;
            ~TTilbake() {
                // AllowPrintToFile ends as false whatever it was before the export.
                r->ShowPrintDialog = vis;
                r->AllowPrintToFile = false;
            }
        } tilbake{rapport, visDialog};
        rapport->Print();
        // The name is read back from the report after Print instead of using filnavn, so the
        // message shows the name the report holds afterwards.
        Vis(this, QMessageBox::Information,
            Arg("Rapporten ble eksportert til %s",
                QString::fromStdString(rapport->OutputFileName)));
    } catch (const std::exception& e) {
        // Any std::exception from the device or the checks above ends here, and its text is shown
        // under a fixed heading.
        Vis(this, QMessageBox::Critical,
            Arg("Det oppsto en feil ved eksportering av rapport.\r\n\r\nFeilmelding: %s",
                QString::fromUtf8(e.what())));
    }
}

// Grid mode needs Grid set by the opener; the SYLK writer's errors arrive here as exceptions and
// are shown as an error box.
void TfrmEksportDlg::EksporterGrid(const QString& filnavn) {
    try {
        if (Grid == nullptr) throw Exception("Ingen datagrid å eksportere");
        SkrivSylk(*Grid, GridTittel, filnavn);
        Vis(this, QMessageBox::Information, Arg("Datagrid ble eksportert til %s", filnavn));
    } catch (const std::exception& e) {
        Vis(this, QMessageBox::Critical,
            Arg("Det oppsto en feil ved eksportering av datagrid.\r\n\r\nFeilmelding: %s",
                QString::fromUtf8(e.what())));
    }
}

namespace {
// Text goes out in Windows-1252. A semicolon is doubled so it stays in the value, and CR or LF
// becomes a space, since each record ends at a line break.
std::string SylkTekst(const QString& tekst) {
    std::string t = Utf8ToCp1252(tekst.toStdString());
    std::string ut;
    for (char c : t) {
        if (c == ';')
            ut += ";;"; // a semicolon would end the record
        else if (c == '\r' || c == '\n')
            ut += ' ';
        else
            ut += c;
    }
    return ut;
}
} // namespace

// The whole file is built in memory and written in one call; a partial write counts as a failure.
void SkrivSylk(const QTableView& grid, const QString& tittel, const QString& filnavn) {
    const QAbstractItemModel* modell = grid.model();
    // Every record ends in CR LF.
    std::string ut = "ID;PZURIDIRAD;N;E\r\n";
    int y = 1;
    // Writes one C record: Y is the 1-based row, X the 1-based column and K the value.
    auto celle = [&ut](int rad, int kol, const QVariant& v) {
        ut += "C;Y" + std::to_string(rad) + ";X" + std::to_string(kol) + ";K";
        const auto type = v.metaType().id();
        // Numeric types are written with up to 15 significant digits, so 1234.5 stays 1234.5.
        // Every other type, including bool, goes out as quoted text.
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
            type == QMetaType::Float || type == QMetaType::UInt || type == QMetaType::ULongLong)
            ut += QString::number(v.toDouble(), 'g', 15).toStdString();
        else
            ut += "\"" + SylkTekst(v.toString()) + "\"";
        ut += "\r\n";
    };
    // With a title, the headings land on row 2 and the first data row on row 3; without one, the
    // headings take row 1.
    if (!tittel.isEmpty()) celle(y++, 1, tittel);
    if (modell != nullptr) {
        for (int k = 0; k < modell->columnCount(); ++k)
            celle(y, k + 1, modell->headerData(k, Qt::Horizontal, Qt::DisplayRole).toString());
        ++y;
        for (int r = 0; r < modell->rowCount(); ++r, ++y)
            for (int k = 0; k < modell->columnCount(); ++k) {
                QVariant v = modell->data(modell->index(r, k), Qt::DisplayRole);
                // Invalid values and empty strings get no cell record, so their cells stay blank.
                if (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    celle(y, k + 1, v);
            }
    }
    // The E record ends the file.
    ut += "E\r\n";
    QFile fil(filnavn);
    // Truncate replaces an existing file; failures raise Exception with Qt's error text, which
    // EksporterGrid catches.
    if (!fil.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception("Kan ikke opprette filen " + filnavn.toStdString() + ": " +
                        fil.errorString().toStdString());
    if (fil.write(ut.data(), static_cast<qint64>(ut.size())) != static_cast<qint64>(ut.size()))
        throw Exception("Kan ikke skrive filen " + filnavn.toStdString() + ": " +
                        fil.errorString().toStdString());
}

} // namespace sirko
