#include "ham/ham_tables.h"

namespace veka {

void LoadHamTables(Tables& t) {
  // 1..7 are US prefixes, 8..20 DX prefixes in the order of the DX countries.
  t.CallSignPrefixes = {"WA", "WB", "WC", "W",  "N",  "AC", "K",  "VE", "HK", "G",
                        "CO", "I",  "EA", "DL", "SP", "JA", "F",  "YU", "OZ", "XE"};
  // Capitals, digits and single blanks only: the term drill sends each character as it stands.
  t.HamTerms = {
      "QSL",        "OM",           "XYL",       "YL",         "FB",
      "QTH",        "QSO",          "QSY",       "QRM",        "QRN",
      "73",         "FREQ",         "ANT",       "CQ",         "TNX",
      "HOW COPY",   "DX",           "MHZ",       "BEAM",       "DIPOLE",
      "RIG",        "VERTICAL",     "SSB",       "AM",         "FM",
      "USB",        "LSB",          "KHZ",       "CW",         "CODE",
      "HAM",        "RADIO",        "CONTACT",   "SCHED",      "10 MTR",
      "15 MTR",     "20 MTR",       "30 MTR",    "40 MTR",     "80 MTR",
      "160 MTR",    "LOG",          "DIAL",      "NOVICE",     "TECHNICIAN",
      "GENERAL",    "ADVANCED",     "AMATEUR",   "EXTRA",      "A1",
      "AC",         "DC",           "VTVM",      "VOX",        "VOM",
      "WATTMETER",  "POWER",        "WAVELENGTH", "VOLTAGE",   "PEP",
      "RESISTOR",   "RFI",          "RF",        "AUDIO",      "ANTENNA",
      "DIODE",      "MICROPHONE",   "INDUCTOR",  "LED",        "RECTIFIER",
      "GROUND PLANE", "BANDWIDTH",  "FCC",       "BANDPASS",   "POWER SUPPLY",
      "DUMMY LOAD", "XTAL",         "CAPACITOR", "AMP",        "QUAD",
  };
}

}  // namespace veka
