// The account plan's bank account 1910 stands for the store's own bank account
// (SYSTEMOPPSETT.BANKKONTONR) wherever an amount is posted or reported, when the store
// has set a non-zero one.
#pragma once

#include <cstdint>

namespace sirko {

inline constexpr int kBankKontoTilBytte = 1910;

inline int64_t MedButikkensBankkonto(int64_t konto, int64_t bankkonto) {
    return konto == kBankKontoTilBytte && bankkonto != 0 ? bankkonto : konto;
}

} // namespace sirko
