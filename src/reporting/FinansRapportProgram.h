// The finansrapport program: start-up on the program folder's databases (the
// connections, the database log and the parameter store, as the job has them), and
// the report request without a window (`--request "LINE"`), which runs the request
// on Qt's offscreen platform exactly as the nightly job does in-process, and the
// report window.
#pragma once

#include "RapportKjoerer.h"

#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace sirko {

class TdmdbxMain;

// The program-wide modules of one finansrapport run. The constructor sets the layer
// class, opens connections 0-2 and gives the log and the parameter store their
// layers; it raises when the databases cannot be opened.
class TFinansrapportOppstart {
public:
    TFinansrapportOppstart();
    ~TFinansrapportOppstart();
    // The start-up, or null with one line on feil when the databases cannot be opened.
    static std::unique_ptr<TFinansrapportOppstart> Aapne(std::ostream& feil);
    TFinansrapportOppstart(const TFinansrapportOppstart&) = delete;
    TFinansrapportOppstart& operator=(const TFinansrapportOppstart&) = delete;

    TMiljoe Miljoe();
    TLogg& Logg() { return logg_; }
    TZRBParams& Parametere() { return parametere_; }
    const std::string& ProgramMappe() const { return programMappe_; }

private:
    std::string programMappe_;
    std::unique_ptr<TdmdbxMain> tilkoblinger_;
    TLogg logg_;
    TZRBParams parametere_;
};

// finansrapport --request LINE: 0 when done (the file written is named on standard
// output), 2 for a malformed request or a failing run (one line on err and an error
// in the database log, module 22; no file is left), 1 when the databases cannot be
// opened.
int KjoerRapportForespoersel(const std::string& linje, std::ostream& ut, std::ostream& feil);

// finansrapport without arguments: the report window offering every stored report,
// until it is closed. Without a display to show it on: one line on err and 1.
int KjoerRapportVindu(std::ostream& feil);

} // namespace sirko
