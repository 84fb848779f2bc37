// Pages of a report: the content laid out once on A4 in one logical unit (a tenth of
// a millimetre) with fonts sized in pixels of that unit, then drawn by one function
// onto any QPainter: the PDF writer, a printer or a page image for the viewer. A page
// is a list of positioned texts, rules and shaded areas, so the three devices cannot
// differ in what they show. Page numbers ("Side 2 av 7") need the page count, which
// is known only after the layout, so the footers are filled in last.
#pragma once

#include "RapportInnhold.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <string>
#include <vector>

class QPainter;

namespace sirko {

enum class TFontRolle {
    Tittel,
    TittelLiten,
    Hode,
    SeksjonTittel,
    KolonneTittel,
    Tekst,
    TekstFet,
    Fot,
    Antall
};

struct TSideElement {
    enum class TType { Tekst, Linje, Flate };
    TType Type = TType::Tekst;
    QRectF Rekt; // Linje: from top-left to bottom-right
    QString Tekst;
    TFontRolle Font = TFontRolle::Tekst;
    int Justering = 0; // Qt::Alignment flags
    QColor Farge = Qt::black;
};

struct TSide {
    std::vector<TSideElement> Elementer;
};

struct TRapportDokument {
    int Bredde = 2100; // logical units (0.1 mm)
    int Hoeyde = 2970;
    bool Liggende = false;
    QString Tittel;
    std::vector<QFont> Fonter; // by TFontRolle
    std::vector<TSide> Sider;
};

// Needs the Qt application (SikreQtApplikasjon) for font metrics.
TRapportDokument SideInndel(const TRapportInnhold& innhold);

// Draws one page into `maal` (device coordinates of the painter).
void TegnSide(QPainter& painter, const TRapportDokument& dok, int side, const QRect& maal);
// A page as an image, `pikslerPerMm` pixels per millimetre (96 dpi is about 3.78).
QImage SideBilde(const TRapportDokument& dok, int side, double pikslerPerMm);
// Writes the whole document as a PDF file; raises Exception with the file's error
// when it cannot be written.
void SkrivPdf(const TRapportDokument& dok, const std::string& filnavn);

} // namespace sirko
