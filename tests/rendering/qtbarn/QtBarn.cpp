// A small program that makes the process's Qt application the way one of our programs
// does and reports what came of it. The Qt application can be made only once per
// process, and a failed display can end the process, so the rendering tests run each
// case in a fresh one of these. Like our programs it turns a failure into one line on
// standard error and exit code 1.
//
//   rendering_qtbarn tall           the C locale's number state after the application
//   rendering_qtbarn batch FIL.pdf  a report written as PDF as the posting job does
//   rendering_qtbarn vindu          the view frame shown on screen
#include "../RapportData.h"

#include "core/FormatSettings.h"
#include "rendering/CustomReportViewFrame.h"
#include "rendering/QtMiljoe.h"

#include <QApplication>
#include <QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

namespace {

std::string Kategori(int kategori) {
    const char* navn = std::setlocale(kategori, nullptr);
    return navn != nullptr ? navn : "(ukjent)";
}

// Tenths, so the printout itself does not depend on the locale being checked.
long Tideler(double verdi) {
    return std::lround(verdi * 10);
}

int Tall() {
    sirko::SikreQtApplikasjon();
    std::cout << "LC_CTYPE=" << Kategori(LC_CTYPE) << "\n"
              << "LC_NUMERIC=" << Kategori(LC_NUMERIC) << "\n"
              << "strtod=" << Tideler(std::strtod("1.5", nullptr)) << "\n"
              << "StrToFloat="
              << Tideler(sirko::StrToFloat("1.5", sirko::TFormatSettings::Invariant())) << "\n";
    return 0;
}

int Batch(const std::string& fil) {
    auto rapport = sirko::testing::LagDemoRapport(3);
    rapport->Rapport->DeviceType = "PDFFile";
    rapport->Rapport->OutputFileName = fil;
    rapport->Rapport->Print();
    std::cout << "plattform=" << QGuiApplication::platformName().toStdString() << "\n";
    return 0;
}

int Vindu() {
    sirko::SikreSkjermApplikasjon();
    sirko::TFrameCustomReportView frame;
    frame.show();
    QApplication::processEvents();
    std::cout << "plattform=" << QGuiApplication::platformName().toStdString() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string valg = argc > 1 ? argv[1] : "";
    try {
        if (valg == "tall") return Tall();
        if (valg == "batch" && argc > 2) return Batch(argv[2]);
        if (valg == "vindu") return Vindu();
        std::cerr << "usage: rendering_qtbarn tall | batch FILE.pdf | vindu\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "rendering_qtbarn: " << e.what() << "\n";
        return 1;
    }
}
