#pragma once
// The lists of a quote load run from Test.ini in the program's folder: the
// product's instruments and prices and the dealer groups all runs share.
#include <string>
#include <vector>

namespace korz
{

struct QuoteTestLists {
    std::vector<std::string> instruments, prices, groups; // Big5, trimmed
    // The file was there to read.
    bool found = false;

    // Where Test.ini is read: the data folder.
    static std::string Path();
    // The sections and keys a run of the product sends from, as a dealer
    // would look for them in the file ("[ForBondSelected] Bond").
    static std::string Entries(int product);

    // The product's (1 to 4) lists as Test.ini holds them now.
    static QuoteTestLists Read(int product);
    // The name of the product's instrument list in the mismatch message
    // ("Bond", "IrsBond", "ForBond", "OptBond").
    static const char *ListName(int product);
    // A value split at "," with each entry trimmed, at most 501 entries; an
    // empty value gives none.
    static std::vector<std::string> Split(const std::string &value);
};

} // namespace korz
