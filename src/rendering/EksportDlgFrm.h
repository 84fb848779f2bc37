// TfrmEksportDlg: the small modal dialog that writes what the user looks at to a
// file. Report mode exports the report of a viewer as Excel, PDF or RTF through the
// report's file devices; grid mode exports the contents of a table view as a SYLK
// file. The save dialog may wander through folders; the process's working folder is
// put back when the dialog goes, since other code resolves relative names against it.
#pragma once

#include <QDialog>
#include <QMessageBox>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace sirko {

class TRapportViser;

class TfrmEksportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEksportDlg(QWidget* owner = nullptr);
    ~TfrmEksportDlg() override;

    // 0 report mode, 1 grid mode, anything else: no types.
    void SettEksportModus(int modus);
    int EksportModus() const { return eksportModus_; }

    TRapportViser* Viewer = nullptr; // report mode, set by the opener
    QTableView* Grid = nullptr;      // grid mode, set by the opener
    QString GridTittel;
    const QString StartMappe;

    QLabel* lblOverskrift;
    QComboBox* cmbEksportTyper;
    QLineEdit* edtFilnavn;
    QToolButton* btnFilnavn;
    QPushButton* btnEksporter;
    QPushButton* btnAvbryt;

    // The file choice (btnFilnavn) and the export (btnEksporter).
    void btnFilnavnClick();
    void btnEksporterClick();

    // Where information and error boxes go; tests replace it to read the texts.
    using TMeldingsvisning = std::function<void(QMessageBox::Icon, const QString&)>;
    static TMeldingsvisning& Meldingsvisning();

private:
    void EksporterRapport(const QString& filnavn);
    void EksporterGrid(const QString& filnavn);
    QStringList Filtre() const;

    int eksportModus_ = -1;
    QString filter_;
};

// Writes a table view's model as a SYLK file (Windows-1252, the format spreadsheet
// programs read without asking): the title in the first row when given, the
// column headings, then the rows; numbers stay numbers.
void SkrivSylk(const QTableView& grid, const QString& tittel, const QString& filnavn);

} // namespace sirko
