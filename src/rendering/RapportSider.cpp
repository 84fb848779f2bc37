// Pagination and drawing. Measures are in tenths of a millimetre; the sizes below
// give about 8.5 pt body text and 4.4 mm rows, which keeps some 55 rows on a
// portrait page while staying readable on paper. Tables wider than a portrait page
// turn the document to landscape. A column is as wide as its widest text, so a name
// is never cut; a table that is still too wide takes the room from columns wider than
// their texts, and only then is scaled, its texts wrapping onto more lines. A group
// (a day's heading, rows and total; a table without days as a whole) that fits on a
// page is not split from the lower half of one: it starts on the next page instead.
#include "RapportSider.h"

#include "QtMiljoe.h"
#include "core/Exceptions.h"
#include "core/Filer.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace sirko {

namespace {

constexpr double kMargVenstre = 120, kMargHoeyre = 120, kMargTopp = 100, kMargBunn = 90;
constexpr double kCellePadding = 14;
constexpr double kSeksjonAvstand = 45;
const QColor kKolonneTittelFarge(0xE4, 0xE9, 0xF0);
const QColor kGruppeFarge(0xF0, 0xF3, 0xF7);
const QColor kStripeFarge(0xF7, 0xF7, 0xF7);
const QColor kLinjeFarge(0x55, 0x55, 0x55);

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

int QtJustering(TJustering j) {
    switch (j) {
    case TJustering::Hoyre:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TJustering::Senter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

class TSetter {
public:
    TSetter(const TRapportInnhold& innhold, TRapportDokument& dok) : inn_(innhold), dok_(dok) {
        dok_.Fonter.resize(static_cast<size_t>(TFontRolle::Antall));
        Font(TFontRolle::Tittel) = RapportFont(58, true);
        Font(TFontRolle::TittelLiten) = RapportFont(36, true);
        Font(TFontRolle::Hode) = RapportFont(32);
        Font(TFontRolle::SeksjonTittel) = RapportFont(38, true);
        Font(TFontRolle::KolonneTittel) = RapportFont(27, true);
        Font(TFontRolle::Tekst) = RapportFont(29);
        Font(TFontRolle::TekstFet) = RapportFont(29, true);
        Font(TFontRolle::Fot) = RapportFont(24);
        for (size_t i = 0; i < dok_.Fonter.size(); ++i)
            metrikk_.emplace_back(dok_.Fonter[i]);
        radHoeyde_ = M(TFontRolle::Tekst).height() * 1.45;
        tegnBredde_ = M(TFontRolle::Tekst).horizontalAdvance(QLatin1Char('0'));
    }

    void Sett() {
        dok_.Tittel = Q(inn_.Tittel);
        for (const TInnholdSeksjon& s : inn_.Seksjoner)
            celleTekstBredder_.push_back(CelleTekstBredder(s));
        VelgRetning();
        NySide();
        for (size_t nr = 0; nr < inn_.Seksjoner.size(); ++nr)
            SettSeksjon(nr);
        SettFoetter();
    }

private:
    QFont& Font(TFontRolle r) { return dok_.Fonter[static_cast<size_t>(r)]; }
    const QFontMetricsF& M(TFontRolle r) const { return metrikk_[static_cast<size_t>(r)]; }
    double Linje(TFontRolle r) const { return M(r).height() * 1.25; }
    double Bunn() const { return dok_.Hoeyde - kMargBunn - Linje(TFontRolle::Fot) - 20; }
    double Nyttebredde() const { return dok_.Bredde - kMargVenstre - kMargHoeyre; }

    std::vector<double> NaturligeBredder(const TInnholdSeksjon& s) const {
        std::vector<double> b;
        for (const auto& k : s.Kolonner)
            b.push_back(k.Bredde * tegnBredde_ + 2 * kCellePadding);
        return b;
    }

    // The widest cell text of each column, measured once per section.
    std::vector<double> CelleTekstBredder(const TInnholdSeksjon& s) const {
        std::vector<double> b(s.Kolonner.size(), 0.0);
        for (const TInnholdRad& rad : s.Rader) {
            const QFontMetricsF& m = M(CelleFont(rad));
            for (size_t i = 0; i < rad.Celler.size() && i < b.size(); ++i)
                if (!rad.Celler[i].Tekst.empty())
                    b[i] = std::max(b[i], m.horizontalAdvance(Q(rad.Celler[i].Tekst)));
        }
        return b;
    }

    // The width each column of section `nr` needs to show its texts whole: the widest
    // cell, and its heading on one line or (`hodeEnLinje` false) its heading's longest
    // word, since a heading wraps between words.
    std::vector<double> Innholdsbredder(size_t nr, bool hodeEnLinje = false) const {
        const TInnholdSeksjon& s = inn_.Seksjoner[nr];
        const QFontMetricsF& hode = M(TFontRolle::KolonneTittel);
        std::vector<double> b = celleTekstBredder_[nr];
        for (size_t i = 0; i < s.Kolonner.size(); ++i) {
            const QString tittel = Q(s.Kolonner[i].Tittel);
            if (hodeEnLinje) b[i] = std::max(b[i], hode.horizontalAdvance(tittel));
            for (const QString& ord : tittel.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                b[i] = std::max(b[i], hode.horizontalAdvance(ord));
            b[i] = std::ceil(b[i]) + 2 * kCellePadding;
        }
        return b;
    }

    static double Sum(const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum;
    }

    void VelgRetning() {
        double bredest = 0;
        for (size_t nr = 0; nr < inn_.Seksjoner.size(); ++nr)
            bredest = std::max(
                {bredest, Sum(NaturligeBredder(inn_.Seksjoner[nr])), Sum(Innholdsbredder(nr))});
        bool liggende =
            inn_.Retning == TSideRetning::Liggende ||
            (inn_.Retning == TSideRetning::Auto && bredest > 2100 - kMargVenstre - kMargHoeyre);
        dok_.Liggende = liggende;
        dok_.Bredde = liggende ? 2970 : 2100;
        dok_.Hoeyde = liggende ? 2100 : 2970;
    }

    TSide& Side() { return dok_.Sider.back(); }

    void Tekst(const QRectF& r, const QString& t, TFontRolle f, int just,
               QColor farge = Qt::black) {
        QString vist = t;
        if (M(f).horizontalAdvance(t) > r.width())
            vist = M(f).elidedText(t, Qt::ElideRight, r.width());
        Side().Elementer.push_back({TSideElement::TType::Tekst, r, vist, f, just, farge});
    }
    void Strek(double x1, double y, double x2, QColor farge = kLinjeFarge) {
        Side().Elementer.push_back({TSideElement::TType::Linje,
                                    QRectF(QPointF(x1, y), QPointF(x2, y)),
                                    {},
                                    TFontRolle::Tekst,
                                    0,
                                    farge});
    }
    void Flate(const QRectF& r, QColor farge) {
        Side().Elementer.push_back(
            {TSideElement::TType::Flate, r, {}, TFontRolle::Tekst, 0, farge});
    }

    void NySide() {
        dok_.Sider.emplace_back();
        const double x = kMargVenstre, w = Nyttebredde();
        y_ = kMargTopp;
        if (dok_.Sider.size() == 1) {
            double h = Linje(TFontRolle::Tittel);
            Tekst(QRectF(x, y_, w, h), Q(inn_.Tittel), TFontRolle::Tittel,
                  Qt::AlignLeft | Qt::AlignVCenter);
            y_ += h + 10;
            for (const auto& l : inn_.HodeLinjer) {
                double lh = Linje(TFontRolle::Hode);
                Tekst(QRectF(x, y_, w, lh), Q(l), TFontRolle::Hode,
                      Qt::AlignLeft | Qt::AlignVCenter);
                y_ += lh;
            }
        } else {
            double h = Linje(TFontRolle::TittelLiten);
            Tekst(QRectF(x, y_, w * 0.6, h), Q(inn_.Tittel), TFontRolle::TittelLiten,
                  Qt::AlignLeft | Qt::AlignVCenter);
            Tekst(QRectF(x + w * 0.6, y_, w * 0.4, h), Q(inn_.Periode), TFontRolle::Hode,
                  Qt::AlignRight | Qt::AlignVCenter);
            y_ += h;
        }
        y_ += 12;
        Strek(x, y_, x + w);
        y_ += 30;
    }

    // Narrows the columns wider than `gulv` in proportion to what they have beyond it,
    // until the table fits the page or every column is down to its floor.
    void SmalnTil(const std::vector<double>& gulv) {
        double overskudd = 0;
        for (size_t i = 0; i < bredder_.size(); ++i)
            overskudd += std::max(0.0, bredder_[i] - gulv[i]);
        const double mangler = Sum(bredder_) - Nyttebredde();
        if (mangler <= 0 || overskudd <= 0) return;
        const double andel = std::min(1.0, mangler / overskudd);
        for (size_t i = 0; i < bredder_.size(); ++i)
            bredder_[i] -= std::max(0.0, bredder_[i] - gulv[i]) * andel;
    }

    // Column positions of a section: as defined, widened to their texts. A table wider
    // than the page gives up first what its columns have beyond their texts and
    // one-line headings, then the headings' room (they wrap), and is scaled down only
    // when that is not enough.
    void Kolonneposisjoner(size_t nr) {
        const TInnholdSeksjon& s = inn_.Seksjoner[nr];
        const std::vector<double> behov = Innholdsbredder(nr);
        bredder_ = NaturligeBredder(s);
        for (size_t i = 0; i < bredder_.size(); ++i)
            bredder_[i] = std::max(bredder_[i], behov[i]);
        SmalnTil(Innholdsbredder(nr, true));
        SmalnTil(behov);
        const double sum = Sum(bredder_);
        trangt_ = Sum(behov) > Nyttebredde();
        if (trangt_)
            for (double& b : bredder_)
                b *= Nyttebredde() / sum;
        tabellBredde_ = std::min(sum, Nyttebredde());
        kolonneX_.clear();
        double x = kMargVenstre;
        for (double b : bredder_) {
            kolonneX_.push_back(x);
            x += b;
        }
        // Headings wider than their column wrap onto a second line.
        tittelLinjer_ = 1;
        for (size_t i = 0; i < s.Kolonner.size(); ++i)
            if (M(TFontRolle::KolonneTittel).horizontalAdvance(Q(s.Kolonner[i].Tittel)) >
                bredder_[i] - 2 * kCellePadding)
                tittelLinjer_ = 2;
    }

    double KolonneTittelHoeyde() const {
        return Linje(TFontRolle::KolonneTittel) * tittelLinjer_ + 12;
    }

    void SeksjonsHode(const TInnholdSeksjon& s, bool fortsatt) {
        double h = Linje(TFontRolle::SeksjonTittel);
        QString tittel = Q(s.Tittel);
        if (fortsatt) tittel += QStringLiteral(" (forts.)");
        Tekst(QRectF(kMargVenstre, y_, Nyttebredde(), h), tittel, TFontRolle::SeksjonTittel,
              Qt::AlignLeft | Qt::AlignVCenter);
        y_ += h + 6;
        double th = KolonneTittelHoeyde();
        Flate(QRectF(kMargVenstre, y_, tabellBredde_, th), kKolonneTittelFarge);
        for (size_t i = 0; i < s.Kolonner.size(); ++i) {
            QRectF r(kolonneX_[i] + kCellePadding, y_, bredder_[i] - 2 * kCellePadding, th);
            int just = QtJustering(s.Kolonner[i].Justering);
            if (tittelLinjer_ > 1) {
                // Wrapped headings: the layout keeps them, the drawing wraps them.
                Side().Elementer.push_back({TSideElement::TType::Tekst, r, Q(s.Kolonner[i].Tittel),
                                            TFontRolle::KolonneTittel, just | Qt::TextWordWrap,
                                            Qt::black});
            } else {
                Tekst(r, Q(s.Kolonner[i].Tittel), TFontRolle::KolonneTittel, just);
            }
        }
        y_ += th;
        Strek(kMargVenstre, y_, kMargVenstre + tabellBredde_);
        y_ += 4;
        stripe_ = false;
    }

    // Moves to a new page when `behov` does not fit; repeats the section heading.
    void SikrePlass(const TInnholdSeksjon& s, double behov) {
        if (y_ + behov <= Bunn()) return;
        FortsettPaaNySide(s);
    }

    void FortsettPaaNySide(const TInnholdSeksjon& s) {
        NySide();
        SeksjonsHode(s, true);
        // A day's rows that run onto the next page keep their day in view.
        if (!gruppe_.isEmpty()) GruppeHode(gruppe_ + QStringLiteral(" (forts.)"));
    }

    void GruppeHode(const QString& tekst) {
        Flate(QRectF(kMargVenstre, y_, tabellBredde_, radHoeyde_), kGruppeFarge);
        Tekst(
            QRectF(kMargVenstre + kCellePadding, y_, tabellBredde_ - 2 * kCellePadding, radHoeyde_),
            tekst, TFontRolle::TekstFet, Qt::AlignLeft | Qt::AlignVCenter);
        y_ += radHoeyde_;
        stripe_ = false;
    }

    static TFontRolle CelleFont(const TInnholdRad& rad) {
        return rad.Type == TRadType::Sum ? TFontRolle::TekstFet : TFontRolle::Tekst;
    }

    double SeksjonsHodeHoeyde() const {
        return Linje(TFontRolle::SeksjonTittel) + 6 + KolonneTittelHoeyde() + 4;
    }

    // Where the rows start on a page after the first, below the repeated headings (as
    // NySide and SeksjonsHode set them).
    double FortsattRadTopp() const {
        return kMargTopp + Linje(TFontRolle::TittelLiten) + 12 + 30 + SeksjonsHodeHoeyde();
    }

    // How a cell's text goes onto its width: on one line (0), wrapped between words,
    // or, with a word wider than the cell, anywhere.
    static int Brytning(const QFontMetricsF& m, const QString& t, double bredde) {
        if (m.horizontalAdvance(t) <= bredde) return 0;
        for (const QString& ord : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (m.horizontalAdvance(ord) > bredde) return Qt::TextWrapAnywhere;
        return Qt::TextWordWrap;
    }

    double CelleBredde(size_t i) const { return bredder_[i] - 2 * kCellePadding; }

    // A row as tall as its most wrapped cell; cells wrap only in a table scaled below
    // its texts' widths.
    double RadHoeyde(const TInnholdRad& rad) const {
        if (!trangt_ || rad.Type == TRadType::Gruppe) return radHoeyde_;
        const QFontMetricsF& m = M(CelleFont(rad));
        double hoeyde = radHoeyde_;
        for (size_t i = 0; i < rad.Celler.size() && i < bredder_.size(); ++i) {
            const QString t = Q(rad.Celler[i].Tekst);
            const int brytning = Brytning(m, t, CelleBredde(i));
            if (brytning == 0) continue;
            const QRectF b = m.boundingRect(QRectF(0, 0, CelleBredde(i), 1e6), brytning, t);
            hoeyde = std::max(hoeyde, b.height() + radHoeyde_ - m.height());
        }
        return hoeyde;
    }

    // The height a row takes as SettSeksjon sets it.
    double Plass(const TInnholdRad& rad) const {
        switch (rad.Type) {
        case TRadType::Gruppe:
            return 4 + radHoeyde_;
        case TRadType::Sum:
            return 4 + RadHoeyde(rad) + 6;
        case TRadType::Data:
            break;
        }
        return RadHoeyde(rad);
    }

    // The group that starts at row `fra`: a day heading with its rows and total, or the
    // rows of a table without days.
    double GruppeHoeyde(const TInnholdSeksjon& s, size_t fra) const {
        double hoeyde = 0;
        for (size_t i = fra; i < s.Rader.size(); ++i) {
            if (i > fra && s.Rader[i].Type == TRadType::Gruppe) break;
            hoeyde += Plass(s.Rader[i]);
        }
        return hoeyde;
    }

    // A group that would straddle the foot of the page starts on the next one, when it
    // fits there whole; a longer one breaks where the page ends, and so does one that
    // starts in the upper half of a page, which it would otherwise leave empty.
    bool FlyttesHel(double y, double hoeyde, double fortsattTopp) const {
        const bool nedreHalvdel = y - fortsattTopp > (Bunn() - fortsattTopp) / 2;
        return nedreHalvdel && y + hoeyde > Bunn() && fortsattTopp + hoeyde <= Bunn();
    }

    void SettSeksjon(size_t nr) {
        const TInnholdSeksjon& s = inn_.Seksjoner[nr];
        gruppe_.clear();
        Kolonneposisjoner(nr);
        if (y_ > kMargTopp + 200) y_ += kSeksjonAvstand;
        // The heading with the first group, or at least its first two rows.
        const double foersteGruppe = s.Rader.empty() ? radHoeyde_ : GruppeHoeyde(s, 0);
        const double radTopp = y_ + SeksjonsHodeHoeyde();
        if (radTopp + std::min(foersteGruppe, 2 * radHoeyde_) > Bunn() ||
            FlyttesHel(radTopp, foersteGruppe, FortsattRadTopp()))
            NySide();
        SeksjonsHode(s, false);
        if (s.Rader.empty()) {
            Tekst(QRectF(kMargVenstre + kCellePadding, y_, Nyttebredde(), radHoeyde_),
                  QStringLiteral("Ingen data for perioden"), TFontRolle::Tekst,
                  Qt::AlignLeft | Qt::AlignVCenter, QColor(0x66, 0x66, 0x66));
            y_ += radHoeyde_;
            return;
        }
        for (size_t i = 0; i < s.Rader.size(); ++i) {
            const TInnholdRad& rad = s.Rader[i];
            switch (rad.Type) {
            case TRadType::Gruppe:
                // A day heading never stands alone at the foot of a page.
                gruppe_.clear();
                if (FlyttesHel(y_, GruppeHoeyde(s, i), FortsattRadTopp()))
                    FortsettPaaNySide(s);
                else
                    SikrePlass(s, 2 * radHoeyde_ + 8);
                y_ += 4;
                gruppe_ = Q(rad.GruppeTekst);
                GruppeHode(gruppe_);
                break;
            case TRadType::Data: {
                const double h = RadHoeyde(rad);
                SikrePlass(s, h);
                if (stripe_) Flate(QRectF(kMargVenstre, y_, tabellBredde_, h), kStripeFarge);
                stripe_ = !stripe_;
                Celler(s, rad, h);
                y_ += h;
                break;
            }
            case TRadType::Sum: {
                const double h = RadHoeyde(rad);
                SikrePlass(s, h + 6);
                Strek(kMargVenstre, y_ + 1, kMargVenstre + tabellBredde_);
                y_ += 4;
                Celler(s, rad, h);
                y_ += h + 6;
                break;
            }
            }
        }
    }

    // A text wider than its cell wraps (only in a scaled table); it is never cut.
    void Celler(const TInnholdSeksjon& s, const TInnholdRad& rad, double hoeyde) {
        const TFontRolle font = CelleFont(rad);
        for (size_t i = 0; i < rad.Celler.size() && i < s.Kolonner.size(); ++i) {
            if (rad.Celler[i].Tekst.empty()) continue;
            const QRectF r(kolonneX_[i] + kCellePadding, y_, CelleBredde(i), hoeyde);
            const QString t = Q(rad.Celler[i].Tekst);
            int just = QtJustering(s.Kolonner[i].Justering);
            if (trangt_) just |= Brytning(M(font), t, r.width());
            Side().Elementer.push_back({TSideElement::TType::Tekst, r, t, font, just, Qt::black});
        }
    }

    void SettFoetter() {
        const int antall = static_cast<int>(dok_.Sider.size());
        const double h = Linje(TFontRolle::Fot);
        const double y = dok_.Hoeyde - kMargBunn - h;
        const double x = kMargVenstre, w = Nyttebredde();
        for (int i = 0; i < antall; ++i) {
            TSide& side = dok_.Sider[static_cast<size_t>(i)];
            side.Elementer.push_back({TSideElement::TType::Linje,
                                      QRectF(QPointF(x, y - 8), QPointF(x + w, y - 8)),
                                      {},
                                      TFontRolle::Fot,
                                      0,
                                      kLinjeFarge});
            side.Elementer.push_back({TSideElement::TType::Tekst, QRectF(x, y, w / 2, h),
                                      QStringLiteral("Utskrevet ") + Q(inn_.Utskrevet),
                                      TFontRolle::Fot, Qt::AlignLeft | Qt::AlignVCenter,
                                      Qt::black});
            side.Elementer.push_back({TSideElement::TType::Tekst, QRectF(x + w / 2, y, w / 2, h),
                                      QStringLiteral("Side %1 av %2").arg(i + 1).arg(antall),
                                      TFontRolle::Fot, Qt::AlignRight | Qt::AlignVCenter,
                                      Qt::black});
        }
    }

    const TRapportInnhold& inn_;
    TRapportDokument& dok_;
    std::vector<QFontMetricsF> metrikk_;
    double radHoeyde_ = 0, tegnBredde_ = 0, y_ = 0, tabellBredde_ = 0;
    std::vector<double> bredder_, kolonneX_;
    std::vector<std::vector<double>> celleTekstBredder_; // per section
    int tittelLinjer_ = 1;
    bool stripe_ = false;
    bool trangt_ = false; // the section's columns are scaled below their texts' widths
    QString gruppe_;      // the day heading the rows being set belong to
};

} // namespace

TRapportDokument SideInndel(const TRapportInnhold& innhold) {
    SikreQtApplikasjon();
    TRapportDokument dok;
    TSetter(innhold, dok).Sett();
    return dok;
}

void TegnSide(QPainter& p, const TRapportDokument& dok, int side, const QRect& maal) {
    if (side < 0 || side >= static_cast<int>(dok.Sider.size())) return;
    p.save();
    p.setViewport(maal);
    p.setWindow(0, 0, dok.Bredde, dok.Hoeyde);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    int gjeldendeFont = -1;
    QPen strek(kLinjeFarge, 2.0);
    for (const TSideElement& e : dok.Sider[static_cast<size_t>(side)].Elementer) {
        switch (e.Type) {
        case TSideElement::TType::Flate:
            p.fillRect(e.Rekt, e.Farge);
            break;
        case TSideElement::TType::Linje:
            strek.setColor(e.Farge);
            p.setPen(strek);
            p.drawLine(e.Rekt.topLeft(), e.Rekt.bottomRight());
            break;
        case TSideElement::TType::Tekst:
            if (static_cast<int>(e.Font) != gjeldendeFont) {
                gjeldendeFont = static_cast<int>(e.Font);
                p.setFont(dok.Fonter[static_cast<size_t>(gjeldendeFont)]);
            }
            p.setPen(e.Farge);
            p.drawText(e.Rekt,
                       e.Justering | (e.Justering & (Qt::TextWordWrap | Qt::TextWrapAnywhere)
                                          ? 0
                                          : Qt::TextSingleLine),
                       e.Tekst);
            break;
        }
    }
    p.restore();
}

QImage SideBilde(const TRapportDokument& dok, int side, double pikslerPerMm) {
    const int b = std::max(1, qRound(dok.Bredde / 10.0 * pikslerPerMm));
    const int h = std::max(1, qRound(dok.Hoeyde / 10.0 * pikslerPerMm));
    QImage bilde(b, h, QImage::Format_RGB32);
    bilde.fill(Qt::white);
    QPainter p(&bilde);
    TegnSide(p, dok, side, bilde.rect());
    return bilde;
}

void SkrivPdf(const TRapportDokument& dok, const std::string& filnavn) {
    SikreQtApplikasjon();
    // Drawn in memory and written in one piece, so that a full disk or a folder that
    // cannot be written is reported with the system's own cause.
    QByteArray innhold;
    {
        QBuffer buffer(&innhold);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter skriver(&buffer);
        skriver.setCreator(QStringLiteral("zuridirad"));
        skriver.setTitle(dok.Tittel);
        // One device pixel per logical unit: the page needs no scaling.
        skriver.setResolution(254);
        skriver.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), dok.Liggende ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&skriver)) throw Exception("Kan ikke skrive PDF-filen " + filnavn);
        for (int i = 0; i < static_cast<int>(dok.Sider.size()); ++i) {
            if (i > 0) skriver.newPage();
            TegnSide(p, dok, i, QRect(0, 0, skriver.width(), skriver.height()));
        }
        p.end();
    }
    WriteFileBytes(filnavn,
                   std::string_view(innhold.constData(), static_cast<size_t>(innhold.size())));
}

} // namespace sirko
